// A general-purpose plug-in that faults where its file name says: "null_in_init"
// writes through a null pointer in its initialisation, "null_in_config" in its
// configuration, "overflow_in_config" recurses until the stack is gone, and
// "null_in_quit" faults in its quit, and "null_in_window" in a window procedure
// of its own, on a message its initialisation posts (a fault Wine's message
// dispatch may swallow); "overflow_in_quit" recurses from its quit through a
// call of Windows in each frame, until the stack is gone there; "no_init"
// has no initialisation in its descriptor. Its initialisation prints the
// player's folder ("the player's folder: ..."), so that a test can look there
// after the crash. One build plays every crash of the runner's tests.
#include <windows.h>

#include "codes.h"
#include "plugin_record.h"

#include <cstring>

namespace {
using PluginRecord = sim::GeneralPurposeRecord;

int Init(void);
void Config(void);
void Quit(void);
PluginRecord record = {0x10, "A plug-in that crashes", Init, Config, Quit, nullptr, nullptr};

bool NameHolds(const char* part) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(record.instance, path, MAX_PATH);
  CharLowerA(path);
  return std::strstr(path, part) != nullptr;
}

// The null comes from a call, so the compiler cannot see it and drop the write.
void WriteThroughNull(void) {
  volatile int* nowhere = reinterpret_cast<volatile int*>(GetModuleHandleA("no such module"));
  *nowhere = 1;
}

// Each frame keeps a buffer the compiler cannot drop, so the stack runs out.
int Recurse(int depth) {
  volatile char frame[512];
  frame[depth % 512] = char(depth);
  return Recurse(depth + 1) + frame[0];
}

// Each frame a small one of its own and a larger one of Windows' (a date
// formatted), so that the stack most likely runs out in Windows' code.
int RecurseThroughWindows(int depth) {
  wchar_t date[8];
  int length = GetDateFormatW(LOCALE_INVARIANT, DATE_LONGDATE, nullptr, nullptr, date, 8);
  return RecurseThroughWindows(depth + 1) + length + date[0];
}

LRESULT CALLBACK FaultingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) WriteThroughNull();
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(void) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = FaultingWindowProc;
  windowClass.hInstance = record.instance;
  windowClass.lpszClassName = L"crash_plugin_window";
  RegisterClassW(&windowClass);
  return CreateWindowW(L"crash_plugin_window", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, record.instance, nullptr);
}

void PrintPlayerFolder(void) {
  const wchar_t* folder =
      reinterpret_cast<const wchar_t*>(SendMessageW(record.hostWindow, WM_USER, 0, sim::code::GET_INI_FOLDER));
  char line[MAX_PATH * 3 + 32] = "the player's folder: ";
  size_t at = std::strlen(line);
  int written = folder ? WideCharToMultiByte(CP_UTF8, 0, folder, -1, line + at, int(sizeof line - at - 2), nullptr, nullptr) : 0;
  if (written <= 1) return;
  at += size_t(written - 1);
  line[at++] = '\n';
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, DWORD(at), &done, nullptr);
}

int Init(void) {
  PrintPlayerFolder();
  if (NameHolds("null_in_init")) WriteThroughNull();
  if (NameHolds("null_in_window")) PostMessageW(MakeWindow(), WM_USER, 0, 0);
  return 0;
}
void Config(void) {
  if (NameHolds("null_in_config")) WriteThroughNull();
  if (NameHolds("overflow_in_config")) Recurse(0);
}
void Quit(void) {
  if (NameHolds("null_in_quit")) WriteThroughNull();
  if (NameHolds("overflow_in_quit")) RecurseThroughWindows(0);
}
}  // namespace

extern "C" __declspec(dllexport) PluginRecord* winampGetGeneralPurposePlugin(void) {
  // The player fills in the instance only after this call.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&record), &self);
  record.instance = self;
  if (NameHolds("no_init")) record.init = nullptr;
  return &record;
}
