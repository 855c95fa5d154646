/*
 * Tells whether two paths lead to one file by opening both and comparing volume serial number and
 * file index; a path that cannot be opened matches nothing, not even itself.
 */
#include "files.h"

#include <windows.h>

namespace runner {
namespace {

bool Identify(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  // Asks for attributes alone and shares all access, so a file in use elsewhere can still be
  // identified.
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(file, info) != FALSE;
  CloseHandle(file);
  return known;
}

}  // namespace

bool SameFile(const std::wstring& first, const std::wstring& second) {
  BY_HANDLE_FILE_INFORMATION a = {}, b = {};
  if (!Identify(first, &a) || !Identify(second, &b)) return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace runner
