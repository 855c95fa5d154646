/*
 * Asks the player for its version and INI paths by WM_USER messages. The version is kept after the
 * first answer and picks the narrow or wide path request; the paths are asked for again on each
 * call.
 */
#include "host_info.h"

#include "convert.h"
#include "host_codes.h"
#include "text.h"

namespace corvane {

namespace {
DWORD hostVersion = HOST_VERSION_UNKNOWN;
wchar_t hostIniFile[HOST_INI_FILE_CAPACITY];
wchar_t iniDirectory[INI_DIRECTORY_CAPACITY];

const wchar_t* AskPath(HWND window, int narrowCode, int wideCode, wchar_t* buffer, size_t capacity) {
  const wchar_t* path;
  // Version 0x5057 still takes the narrow request, 0x5058 the wide one.
  if (GetHostVersion(window) < HOST_VERSION_WIDE_INI) {
    path = ToWide(reinterpret_cast<const char*>(SendMessageW(window, WM_USER, 0, narrowCode)));
  } else {
    path = reinterpret_cast<const wchar_t*>(SendMessageW(window, WM_USER, 0, wideCode));
  }
  // ToWide's buffer is overwritten by its next call, so the path is copied out.
  TextCopy(buffer, capacity, path);
  return buffer;
}
}  // namespace

DWORD GetHostVersion(HWND window) {
  if (hostVersion == HOST_VERSION_UNKNOWN) {
    hostVersion = DWORD(SendMessageW(window, WM_USER, 0, HC_GET_VERSION));
  }
  return hostVersion;
}

const wchar_t* GetHostIniFile(HWND window) {
  return AskPath(window, HC_GET_INI_FILE_A, HC_GET_INI_FILE_W, hostIniFile, HOST_INI_FILE_CAPACITY);
}

const wchar_t* GetIniDirectory(HWND window) {
  return AskPath(window, HC_GET_INI_DIRECTORY_A, HC_GET_INI_DIRECTORY_W, iniDirectory, INI_DIRECTORY_CAPACITY);
}

}  // namespace corvane
