// A second plug-in built from the framework library alone, which plays another
// module in the player's process. Its initialisation registers the pages below;
// the tests read what its callbacks saw and make it call the framework.
#pragma once
#include <windows.h>
#include <commctrl.h>

// Dialog templates of the user plug-in: page n has template USER_PAGE_n, and its
// entry e's child template USER_PAGE_n + e + 1. Every child template holds one
// static control whose id is its own template id, so that a test can tell which
// template a child dialog was made from.
enum UserPage { ONE_TAB = 0, TWO_TABS = 1, HIDDEN_FIRST = 2, NO_PROC_SECOND = 3, USER_PAGE_KINDS = 4 };
const int USER_PAGE_TEMPLATE[USER_PAGE_KINDS] = {200, 210, 220, 230};
const wchar_t* const USER_PAGE_NAME[USER_PAGE_KINDS] = {L"User: one tab", L"User: two tabs",
                                                          L"User: hidden first", L"User: second without procedure"};

struct NotifyCall {
  HWND window;
  int message;
  WPARAM wParam;
  LPARAM lParam;
  int page;
  UINT notifyCode;  // for WM_NOTIFY, the code of the header lParam pointed at
  HTREEITEM item;   // for a tree's expand notifications, the item expanding
};

// A tab child dialog of the user plug-in, as its procedure saw WM_INITDIALOG.
struct ChildSeen {
  HWND dialog;
  LPARAM initParam;
  int templateId;  // read back from the dialog's marker control
};

const int FAIL_INIT_WITHDRAWN = 2;
const int FAIL_INIT_TAKES_PAGES_BACK = 3;

// What the notify callback calls from inside the saved-tab exchange (bits).
enum ExchangeCall {
  TEARDOWN_WHEN_ASKED = 1,    // RemovePrefsPages
  TEARDOWN_WHEN_TOLD = 2,     // RemovePrefsPages
  OWN_BACK_WHEN_TOLD = 4,     // RemoveOwnPrefsPages
};

struct UserPluginState {
  int pageIndex[USER_PAGE_KINDS];  // what AddPrefsPage returned
  int savedTabAnswer;              // what the notify callback answers when asked for a saved tab
  NotifyCall notifyCalls[64];
  int notifyCount;
  ChildSeen children[64];
  int childCount;
  int expandAnswer;          // what the expand callback of placed pages answers
  int expandCalls[16];       // the page index of each expand question
  int expandCount;
  int failInit;              // non-zero: its init registers its pages, then answers failure; FAIL_INIT_WITHDRAWN:
                             // it calls RemovePrefsPages first; FAIL_INIT_TAKES_PAGES_BACK: RemoveOwnPrefsPages
  int addWhenAsked;          // non-zero: the next saved-tab question registers another page
  int addedWhenAsked;        // what that registration returned
  int exchangeCalls;         // ExchangeCall bits
};

extern "C" {
typedef UserPluginState*(__cdecl* UserStateRoutine)(void);
typedef int(__cdecl* UserAddPageRoutine)(HWND hostWindow, int dialogId, const wchar_t* name, int tabCount,
                                         bool nullTabs);
typedef void(__cdecl* UserOpenPageRoutine)(int page, HWND hostWindow, int tab);
typedef void(__cdecl* UserSetTabNameRoutine)(int page, int tab, const wchar_t* caption);
typedef void(__cdecl* UserShowTabsRoutine)(int page, int mode);
typedef void(__cdecl* UserRemovePagesRoutine)(HWND hostWindow);
typedef void(__cdecl* UserRemoveOwnPagesRoutine)(void);
// A page over `count` entries of the tab array of the init's page `kind`, from entry `first` on.
typedef int(__cdecl* UserAddPageOverRoutine)(HWND hostWindow, int kind, int first, int count);
// A two-tab page with a placement; `withExpand` gives it the expand callback.
typedef int(__cdecl* UserAddPlacedPageRoutine)(HWND hostWindow, const wchar_t* name, int placement, bool withExpand);
}

// The module's exports, by name.
#define USER_STATE_EXPORT "UserState"
#define USER_ADD_PAGE_EXPORT "UserAddPage"            // a page of `tabCount` entries with the tab procedure
#define USER_OPEN_PAGE_EXPORT "UserOpenPage"          // OpenPrefsPage through this module's copy
#define USER_SET_TAB_NAME_EXPORT "UserSetTabName"     // SetPrefsTabName through this module's copy
#define USER_SHOW_TABS_EXPORT "UserShowTabs"          // ShowPrefsTabs through this module's copy
#define USER_REMOVE_PAGES_EXPORT "UserRemovePages"    // RemovePrefsPages through this module's copy
#define USER_ADD_PLACED_PAGE_EXPORT "UserAddPlacedPage"
#define USER_REMOVE_OWN_PAGES_EXPORT "UserRemoveOwnPages"  // RemoveOwnPrefsPages
#define USER_ADD_PAGE_OVER_EXPORT "UserAddPageOver"
#define USER_PLUGIN_FILE L"prefs_user_plugin.dll"
