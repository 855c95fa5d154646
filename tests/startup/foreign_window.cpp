// Another process with a window of its own. It waits until told, then answers by
// its exit code how many media-library requests reached it; 255 when it could
// not start.
#include <windows.h>

#include "codes.h"

namespace {
int libraryRequests;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == sim::library::REQUEST_MESSAGE) {
    ++libraryRequests;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 255;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = argv[3];
  if (!RegisterClassW(&wc)) return 255;
  HWND window = CreateWindowExW(0, argv[3], L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
  HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
  if (!window || !ready || !done) return 255;
  SetEvent(ready);
  while (MsgWaitForMultipleObjects(1, &done, FALSE, 20000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DestroyWindow(window);
  return libraryRequests;
}
