#include "hook.h"
LRESULT CALLBACK MainWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
void InstallMainWindowHook(void) {}
void RemoveMainWindowHook(void) {}
HWND OpenOptionsPage(void) { return nullptr; }
void SetOpenOptionsPage(HWND) {}
