/* A second general-purpose plug-in, in C, with a page of two tabs: it runs
 * beside the example in the simulated player (the kit's run.sh), so that the
 * two share one framework. Each tab tells what the framework's own calls answer
 * about the page: the version of the shared layouts and the parameter of the
 * page's item in the Preferences tree, read from the page's record. It starts
 * on its second tab. */
#include <windows.h>
#include <stdio.h>

#include "prefs/prefs.h"
#include "second_page.h"

/* The player's general-purpose plug-in record. */
typedef struct PluginRecord {
  int version; /* 0x10 */
  const char* description;
  int (*init)(void);
  void (*config)(void);
  void (*quit)(void);
  HWND hostWindow;    /* filled in by the player before init */
  HINSTANCE instance; /* filled in by the player before init */
} PluginRecord;

static int pageIndex = -1;
static int savedTab = 1;

static INT_PTR CALLBACK TabProc(HWND tab, UINT message, WPARAM wParam, LPARAM entry) {
  (void)wParam;
  if (message == WM_INITDIALOG) {
    const PageRecord* page = PrefsPageRecord(pageIndex);
    wchar_t text[96];
    _snwprintf(text, 95, L"Tab %d: layouts %d, tree item %u", (int)entry + 1, PrefsLayoutVersion(),
               page ? (unsigned)LOWORD(page->tabCountAndItemParam) : 0u);
    text[95] = 0;
    SetDlgItemTextW(tab, IDC_SECOND_TEXT, text);
  }
  return FALSE;
}

/* Module state: the array stays valid until the framework's teardown. */
static TabEntry tabs[2] = {{TabProc, 0, 0}, {TabProc, 0, 0}};

static void __cdecl PageNotify(HWND window, int message, WPARAM wParam, LPARAM lParam, int page) {
  (void)window;
  (void)page;
  if (message != PREFS_SAVED_TAB) return;
  if (wParam == PREFS_SAVED_TAB_ASK) *(int*)lParam = savedTab;
  else if (wParam == PREFS_SAVED_TAB_TELL) savedTab = (int)lParam;
}

static PluginRecord record;

static int Init(void) {
  /* A library built with other layouts than this header's would misread the records. */
  if (PrefsLayoutVersion() != PREFS_LAYOUT_VERSION) return 1;
  pageIndex = AddPrefsPage(record.hostWindow, record.instance, IDD_SECOND_PAGE, L"Second Page", tabs, 2, -1,
                           PageNotify, 0, 0);
  SetPrefsTabName(pageIndex, 0, L"First");
  SetPrefsTabName(pageIndex, 1, L"Second");
  return 0;
}

static void Config(void) { OpenPrefsPage(pageIndex, record.hostWindow, -1); }

static void Quit(void) { RemovePrefsPages(record.hostWindow); }

__declspec(dllexport) PluginRecord* winampGetGeneralPurposePlugin(void) {
  record.version = 0x10;
  record.description = "Second page (framework example in C)";
  record.init = Init;
  record.config = Config;
  record.quit = Quit;
  return &record;
}
