// Pictures of windows for the demo and the documentation: a window as it is on
// screen. The window is brought onto the screen and shown, and everything
// queued is delivered for a moment so that it is drawn.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace demo {

// Pixels top-down, 0x00RRGGBB.
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;
  DWORD At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};
bool CaptureWindow(HWND window, WindowPicture* picture);
bool SavePicture(const WindowPicture& picture, const std::wstring& pngPath);
bool SaveWindowPicture(HWND window, const std::wstring& pngPath);

}  // namespace demo
