#include <windows.h>

#include "host/lang.h"
#include "resources/resource.h"
#include "state/settings.h"

extern "C" int winampUninstallPlugin(HINSTANCE, HWND owner, int) {
  // Build the caption first: it may ask the language service for its own text.
  const wchar_t* caption = BoxTitle();
  const wchar_t* question = LangStringW(IDS_UNINSTALL_QUESTION);
  if (MessageBoxW(owner, question ? question : L"", caption, MB_YESNO | MB_DEFBUTTON2) == IDYES) {
    RemoveSettings();
  }
  return 0;
}
