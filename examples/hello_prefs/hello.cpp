// A minimal general-purpose plug-in with one page of two tabs in the player's
// Preferences, made with the preferences-page framework (prefs/prefs.h). Its
// settings live in memory only, to keep the example short.
#include <windows.h>

#include "hello.h"
#include "prefs/prefs.h"

namespace {

// The player's general-purpose plug-in record.
struct PluginRecord {
  int version;  // 0x10
  const char* description;
  int (*init)(void);
  void (*config)(void);
  void (*quit)(void);
  HWND hostWindow;     // filled in by the player before init
  HINSTANCE instance;  // filled in by the player before init
};

wchar_t greetName[64] = L"world";
bool greetLoudly;
int savedTab;  // the tab shown last, kept across openings of the page
int pageIndex = -1;

// Both tabs run this procedure; a control the tab does not have is not there.
INT_PTR CALLBACK TabProc(HWND tab, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextW(tab, IDC_HELLO_NAME, greetName);
      CheckDlgButton(tab, IDC_HELLO_LOUD, greetLoudly ? BST_CHECKED : BST_UNCHECKED);
      break;
    case WM_DESTROY:  // the framework destroys a tab when another is selected
      if (GetDlgItem(tab, IDC_HELLO_NAME)) {
        GetDlgItemTextW(tab, IDC_HELLO_NAME, greetName, 64);
        greetLoudly = IsDlgButtonChecked(tab, IDC_HELLO_LOUD) == BST_CHECKED;
      }
      break;
  }
  return FALSE;
}

// The array must stay valid until the framework's teardown: module state.
TabEntry tabs[2] = {{TabProc, nullptr, 0}, {TabProc, nullptr, 0}};

// The framework asks for the tab to start with when the page is registered and
// tells the current tab at its teardown; the Preferences dialog's own messages
// arrive here too, and are of no interest to this page.
void __cdecl PageNotify(HWND, int message, WPARAM wParam, LPARAM lParam, int) {
  if (message != PREFS_SAVED_TAB) return;
  if (wParam == PREFS_SAVED_TAB_ASK) *reinterpret_cast<int*>(lParam) = savedTab;
  else if (wParam == PREFS_SAVED_TAB_TELL) savedTab = int(lParam);
}

PluginRecord record = {0x10, "Hello, preferences (framework example)", nullptr, nullptr, nullptr, nullptr, nullptr};

int Init(void) {
  pageIndex = AddPrefsPage(record.hostWindow, record.instance, IDD_HELLO_PAGE, L"Hello Example", tabs, 2, -1,
                           PageNotify, nullptr, nullptr);
  SetPrefsTabName(pageIndex, 0, L"Greeting");
  SetPrefsTabName(pageIndex, 1, L"About");
  ShowPrefsTabs(pageIndex, PREFS_TABS_RELABEL);
  // The page runs in the build of whichever plug-in registered first, which
  // must lay out the records as this header does: its record holds this
  // module's tabs. An init that fails once it has registered takes its pages
  // back first, whichever module owns the table: the player frees the plug-in
  // at once and never calls its quit.
  const PageRecord* page = PrefsPageRecord(pageIndex);
  if (page && page->tabs != tabs) {
    RemoveOwnPrefsPages();
    return 1;
  }
  return 0;
}

void Config(void) { OpenPrefsPage(pageIndex, record.hostWindow, -1); }

// In the module that owns the framework this removes every module's pages; in
// any other it keeps this module loaded until the owner's teardown.
void Quit(void) { RemovePrefsPages(record.hostWindow); }

}  // namespace

extern "C" __declspec(dllexport) PluginRecord* winampGetGeneralPurposePlugin(void) {
  record.init = Init;
  record.config = Config;
  record.quit = Quit;
  return &record;
}
