// Pictures of windows for the demo and the documentation. The window is copied
// from the screen: Wine's PrintWindow draws a dialog's background without its
// controls, while the screen of the X server has everything once it is painted.
#include "picture.h"

#include <wincodec.h>

#include "host.h"

namespace demo {
namespace {

// Spent in full on each capture: neither way of pumping in BringOnScreen has a condition that ends
// it sooner.
const DWORD PAINT_TIME_MS = 300;

// Every pixel of the window on the screen, and nothing over it.
void BringOnScreen(HWND window) {
  // The window asked for may be a child, such as a tree inside a dialog; position and stacking
  // order are changed on its top-level window, which carries it along.
  HWND top = GetAncestor(window, GA_ROOT);
  RECT rect;
  GetWindowRect(top, &rect);
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int x = rect.left, y = rect.top;
  // A window that reaches past any edge is moved, not resized. On a screen 1024 wide, one spanning
  // 900 to 1300 goes to 16, 16, while one spanning 100 to 500 and within the height stays put.
  if (x < 0 || y < 0 || rect.right > screenWidth || rect.bottom > screenHeight) x = y = 16;
  SetWindowPos(top, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(top);
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  auto untilLater = [] { return false; };
  if (sim::Host* host = sim::Current()) {
    host->PumpUntil(untilLater, PAINT_TIME_MS);
  } else {
    // With no simulated player, the thread's queue is emptied here, then rests 10 ms per round.
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < PAINT_TIME_MS) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(10);
    }
  }
  // Topmost is given up before the copy, but the window stays above the ordinary ones.
  SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Skipping null lets SavePicture release all its objects in one place, whichever step failed.
template <typename T>
void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

// The rectangle is read after BringOnScreen, which may have moved the window. The picture is
// filled in only when the copy succeeds; on failure it keeps what it held.
bool CaptureWindow(HWND window, WindowPicture* picture) {
  if (!IsWindow(window)) return false;
  BringOnScreen(window);
  RECT rect;
  GetWindowRect(window, &rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  // At four bytes a pixel the rows need no padding, so the bitmap can be taken below as one run of
  // width times height values.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
    // GDI may batch its drawing; the bits are read directly next, so the copy must have finished.
    GdiFlush();
    if (copied) {
      const DWORD* pixels = static_cast<const DWORD*>(bits);
      picture->width = width;
      picture->height = height;
      picture->pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    }
    // A bitmap still selected into a device context cannot be deleted.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied;
}

// Each step runs only if those before it succeeded, so the first failure falls through to the
// cleanup. The picture must hold width times height pixels, since WritePixels is told that size.
bool SavePicture(const WindowPicture& picture, const std::wstring& pngPath) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  // Kept apart from hr: if the thread already has another threading model this fails, yet COM is
  // usable, and only a successful call may be balanced by CoUninitialize.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  IPropertyBag2* options = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory));
  if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
  if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(pngPath.c_str(), GENERIC_WRITE);
  if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, &options);
  if (SUCCEEDED(hr)) hr = frame->Initialize(options);
  if (SUCCEEDED(hr)) hr = frame->SetSize(UINT(picture.width), UINT(picture.height));
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  // The encoder may offer another format; pixels are written only as they are.
  if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGR)) hr = E_FAIL;
  // Bytes per row: a picture 300 wide and 200 high has a stride of 1200 and a buffer of 240000.
  UINT stride = UINT(picture.width) * 4;
  if (SUCCEEDED(hr)) {
    hr = frame->WritePixels(UINT(picture.height), stride, stride * UINT(picture.height),
                            reinterpret_cast<BYTE*>(const_cast<DWORD*>(picture.pixels.data())));
  }
  // The frame has to be committed before the encoder that contains it.
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  // The interfaces go before COM is closed, and the stream before the deletion below, as it holds
  // the file open.
  Release(options);
  Release(frame);
  Release(encoder);
  Release(stream);
  Release(factory);
  if (SUCCEEDED(com)) CoUninitialize();
  if (FAILED(hr)) DeleteFileW(pngPath.c_str());
  return SUCCEEDED(hr);
}

bool SaveWindowPicture(HWND window, const std::wstring& pngPath) {
  WindowPicture picture;
  return CaptureWindow(window, &picture) && SavePicture(picture, pngPath);
}

}  // namespace demo
