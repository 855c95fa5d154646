#include "uninstall.h"

#include <windows.h>

#include "base/module.h"
#include "host/lang.h"
#include "resources/resource.h"
#include "state/kept.h"
#include "state/run.h"
#include "state/settings.h"

using namespace corvane;

void RemoveSettingsForGood(void) {
  RemoveSettings();
  ReportRunEvent(RUN_SETTINGS_REMOVED);
}

extern "C" int winampUninstallPlugin(HINSTANCE, HWND owner, int) {
  // Build the caption first: it may ask the language service for a text, and a
  // text handed out without a buffer may not outlive the next request.
  const wchar_t* caption = BoxTitle();
  const wchar_t* question = LangStringW(IDS_UNINSTALL_QUESTION);
  if (MessageBoxW(owner, question ? question : L"", caption, MB_YESNO | MB_DEFBUTTON2) != IDYES) return 0;
  // When initialisation stopped before the settings file was chosen, choose it
  // now so that Yes removes the section from the file it lives in; never hand an
  // empty path to the profile routines (they would look for it in the Windows
  // folder). Without a player window there is nothing to ask.
  if (!SettingsFile()[0] && IsWindow(HostWindow())) ChooseSettingsFile();
  if (SettingsFile()[0]) RemoveSettingsForGood();
  RemoveKeptPositions();
  return 0;
}
