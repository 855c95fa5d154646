#include "framework.h"

namespace {
const DWORD ETDT_ENABLETAB_FLAGS = 6;  // enable, with the tab-page texture
typedef HRESULT(WINAPI* EnableThemeDialogTextureRoutine)(HWND, DWORD);
}  // namespace

void ApplyTabTexture(HWND window) {
  // Loaded and released at each use: the theme library is optional, and the
  // framework keeps no lasting tie to it.
  HMODULE theme = LoadLibraryW(L"uxtheme.dll");
  if (!theme) return;
  auto enable = reinterpret_cast<EnableThemeDialogTextureRoutine>(
      reinterpret_cast<void*>(GetProcAddress(theme, "EnableThemeDialogTexture")));
  if (enable) enable(window, ETDT_ENABLETAB_FLAGS);
  FreeLibrary(theme);
}
