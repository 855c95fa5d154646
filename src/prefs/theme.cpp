#include <windows.h>
#include <uxtheme.h>

#include "framework.h"

namespace corvane {

void ApplyTabTexture(HWND window) {
  // Loaded and released at each use: the theme library is optional, and the
  // framework keeps no lasting tie to it.
  HMODULE theme = LoadLibraryW(L"uxtheme.dll");
  if (!theme) return;
  auto enable = reinterpret_cast<decltype(&EnableThemeDialogTexture)>(
      reinterpret_cast<void*>(GetProcAddress(theme, "EnableThemeDialogTexture")));
  if (enable) enable(window, ETDT_ENABLETAB);
  FreeLibrary(theme);
}

}  // namespace corvane
