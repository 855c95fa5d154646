#include "run_entry.h"

#include <windows.h>

#include "base/text.h"
#include "state/settings.h"

using namespace corvane;

namespace {
const wchar_t RUN_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t RUN_VALUE[] = L"corvane_winamp";

const size_t EXECUTABLE_PATH_CAPACITY = 260;
const size_t CLASS_ARGUMENT_CAPACITY = 128;
const size_t COMMAND_LINE_CAPACITY = 520;
const size_t QUERY_CAPACITY = 1024;

HKEY OpenRunKey(REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, access, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

// A double quotation mark in the class name would close the quoted argument, and
// Windows would hand the rest of the name to the player as arguments of its own;
// the marks are left out. The argument is cut at 127 characters, so a long name
// loses its closing mark, which leaves the rest of the line inside the quotes.
void FormatClassArgument(wchar_t* argument, const wchar_t* className) {
  wchar_t unquoted[REG_CLASS_CAPACITY];
  size_t length = 0;
  for (const wchar_t* c = className; *c && length + 1 < REG_CLASS_CAPACITY; ++c) {
    if (*c != L'"') unquoted[length++] = *c;
  }
  unquoted[length] = 0;
  const wchar_t* args[] = {unquoted};
  FormatTemplate(argument, CLASS_ARGUMENT_CAPACITY, L"/class=\"%s\"", args, 1);
}

// False when the executable's path filled its buffer: a cut path would make
// Windows start another program at logon, or none.
bool BuildCommandLine(wchar_t* command, const wchar_t* className) {
  wchar_t path[EXECUTABLE_PATH_CAPACITY];
  DWORD length = GetModuleFileNameW(nullptr, path, EXECUTABLE_PATH_CAPACITY);
  if (length == 0 || length >= EXECUTABLE_PATH_CAPACITY) return false;
  TextCopy(command, COMMAND_LINE_CAPACITY, L"\"");
  TextAppend(command, COMMAND_LINE_CAPACITY, path);
  TextAppend(command, COMMAND_LINE_CAPACITY, L"\"");
  if (className && className[0]) {
    wchar_t argument[CLASS_ARGUMENT_CAPACITY];
    FormatClassArgument(argument, className);
    TextAppend(command, COMMAND_LINE_CAPACITY, L" ");
    TextAppend(command, COMMAND_LINE_CAPACITY, argument);
  }
  return true;
}
}  // namespace

bool RunEntryExists(void) {
  HKEY run = OpenRunKey(KEY_QUERY_VALUE);
  if (!run) return false;
  wchar_t data[QUERY_CAPACITY];
  DWORD size = sizeof data;
  LONG result = RegQueryValueExW(run, RUN_VALUE, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(run);
  return result == ERROR_SUCCESS;
}

void WriteRunEntry(const wchar_t* className) {
  wchar_t command[COMMAND_LINE_CAPACITY];
  if (!BuildCommandLine(command, className)) return;
  HKEY run = OpenRunKey(KEY_SET_VALUE);
  if (!run) return;
  // The empty subkey name opens the Run key itself: the value is only ever
  // written into a key that exists.
  HKEY same = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(run, L"", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &same, &disposition) ==
      ERROR_SUCCESS) {
    if (disposition == REG_CREATED_NEW_KEY || disposition == REG_OPENED_EXISTING_KEY) {
      DWORD bytes = DWORD((lstrlenW(command) + 1) * sizeof(wchar_t));
      RegSetValueExW(same, RUN_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(command), bytes);
    }
    RegCloseKey(same);
  }
  RegCloseKey(run);
}

void DeleteRunEntry(void) {
  HKEY run = OpenRunKey(KEY_SET_VALUE);
  if (!run) return;
  RegDeleteValueW(run, RUN_VALUE);
  RegCloseKey(run);
}
