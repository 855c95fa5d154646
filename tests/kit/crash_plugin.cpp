// A general-purpose plug-in that faults where its file name says: "null_in_init"
// writes through a null pointer in its initialisation, "null_in_config" in its
// configuration, "overflow_in_config" recurses until the stack is gone, and
// "null_in_quit" faults in its quit, and "null_in_window" in a window procedure
// of its own, on a message its initialisation posts (a fault Wine's message
// dispatch may swallow). One build plays every crash of the runner's tests.
#include <windows.h>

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

LRESULT CALLBACK FaultingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) WriteThroughNull();
  return DefWindowProcW(window, message, wParam, lParam);
}

void PostToFaultingWindow(void) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = FaultingWindowProc;
  windowClass.hInstance = record.instance;
  windowClass.lpszClassName = L"crash_plugin_window";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"crash_plugin_window", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, record.instance,
                              nullptr);
  PostMessageW(window, WM_USER, 0, 0);
}

int Init(void) {
  if (NameHolds("null_in_init")) WriteThroughNull();
  if (NameHolds("null_in_window")) PostToFaultingWindow();
  return 0;
}
void Config(void) {
  if (NameHolds("null_in_config")) WriteThroughNull();
  if (NameHolds("overflow_in_config")) Recurse(0);
}
void Quit(void) {
  if (NameHolds("null_in_quit")) WriteThroughNull();
}
}  // namespace

extern "C" __declspec(dllexport) PluginRecord* winampGetGeneralPurposePlugin(void) { return &record; }
