#include "options_page.h"

#include "base/module.h"
#include "host/lang.h"
#include "options/dialog.h"
#include "prefs/prefs.h"
#include "resources/resource.h"
#include "state/settings.h"

using namespace corvane;

namespace {
int optionsPageIndex;
// Both tabs use one procedure; the framework writes the captions.
TabEntry optionsTabs[] = {{OptionsDialogProc, nullptr, 0}, {OptionsDialogProc, nullptr, 0}};
const int OPTIONS_TAB_COUNT = 2;
// Same order as optionsTabs: an entry's index picks its caption here and also reaches
// OptionsDialogProc as the creation parameter.
const int tabCaptions[OPTIONS_TAB_COUNT] = {IDS_TAB_AUTOPLAY, IDS_TAB_EXTRA};
}  // namespace

void RegisterOptionsPage(void) {
  optionsPageIndex = AddPrefsPage(HostWindow(), LangInstance(), IDD_PREFS_PAGE, LangStringW(IDS_PAGE_NAME),
                                  optionsTabs, OPTIONS_TAB_COUNT, -1, CurrentTabSetting, nullptr,
                                  CreateLocalisedDialog);
  for (int tab = 0; tab < OPTIONS_TAB_COUNT; ++tab) {
    SetPrefsTabName(optionsPageIndex, tab, LangStringW(tabCaptions[tab]));
  }
  // A tab control already on screen takes the names too.
  ShowPrefsTabs(optionsPageIndex, PREFS_TABS_RELABEL);
}

void OpenOptionsPrefs(void) { OpenPrefsPage(optionsPageIndex, HostWindow(), -1); }

void RemoveOptionsPage(void) { RemovePrefsPages(HostWindow()); }
