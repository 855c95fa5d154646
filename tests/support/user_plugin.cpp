// The user plug-in: a general-purpose plug-in whose initialisation registers four
// pages through the framework and whose quit calls the framework's teardown, as
// any plug-in carrying the framework would.
#include "user_plugin.h"

#include "plugin_record.h"
#include "prefs/prefs.h"

// Names the framework's libraries also use, as any plug-in may have its own
// (defined below, at global scope beside the libraries): they link, and the
// plug-in's own calls reach its own.
HWND HostWindow(void);
DWORD GetHostVersion(HWND window);

namespace {

using Descriptor = sim::GeneralPurposeRecord;

// Filled in two stages: winampGetGeneralPurposePlugin sets the three routines, and the loader
// writes the host window and instance through the pointer it gets back. Until then HostWindow
// returns null.
Descriptor descriptor = {0x10, "Framework test plug-in", nullptr, nullptr, nullptr, nullptr, nullptr};

// The values follow the field order of UserPluginState. Page indexes are -1 until Init stores real
// ones; the saved-tab and expand answers both start at 1.
UserPluginState state = {{-1, -1, -1, -1}, 1, {}, 0, {}, 0, 1, {}, 0, 0, 0, 0, 0};

INT_PTR CALLBACK TabProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG && state.childCount < 64) {
    // The marker control's id is the template's id; the first child is the marker.
    HWND marker = GetWindow(dialog, GW_CHILD);
    // A dialog without any child control is still recorded, with template id 0.
    state.children[state.childCount++] = {dialog, lParam, marker ? GetDlgCtrlID(marker) : 0};
  }
  return FALSE;
}

// Declared early because the two need each other: Notify registers a page through it, and it
// passes Notify as that page's callback.
int __cdecl AddTwoTabPage(HWND hostWindow, const wchar_t* name);

// Records the call first and acts afterwards, so calls nested inside the framework are logged
// after the one that caused them. Once 64 are stored, later calls go unrecorded but are still
// answered.
void __cdecl Notify(HWND window, int message, WPARAM wParam, LPARAM lParam, int page) {
  // Only WM_NOTIFY carries a header in lParam; for other messages it may be a plain number, such
  // as a tab index, and must not be dereferenced.
  UINT code = message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
  HTREEITEM item = nullptr;
  if (code == UINT(TVN_ITEMEXPANDINGW) || code == UINT(TVN_ITEMEXPANDEDW) || code == UINT(TVN_ITEMEXPANDINGA) ||
      code == UINT(TVN_ITEMEXPANDEDA)) {
    // The narrow and wide structures differ only in the type of their text pointer, so the item
    // handle can be read through the wide one for all four codes.
    item = reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem;
  }
  if (state.notifyCount < 64) {
    state.notifyCalls[state.notifyCount++] = {window, message, wParam, lParam, page, code, item};
  }
  if (message == PREFS_SAVED_TAB && wParam == PREFS_SAVED_TAB_TELL) {
    if (state.exchangeCalls & TEARDOWN_WHEN_TOLD) RemovePrefsPages(HostWindow());
    if (state.exchangeCalls & OWN_BACK_WHEN_TOLD) RemoveOwnPrefsPages();
  }
  if (message == PREFS_SAVED_TAB && wParam == PREFS_SAVED_TAB_ASK && lParam) {
    *reinterpret_cast<int*>(lParam) = state.savedTabAnswer;
    if (state.exchangeCalls & TEARDOWN_WHEN_ASKED) RemovePrefsPages(HostWindow());
    if (state.addWhenAsked) {
      // Cleared before registering: the new page has two tabs and may raise the same question,
      // which would otherwise register page after page.
      state.addWhenAsked = 0;
      state.addedWhenAsked = AddTwoTabPage(descriptor.hostWindow, L"User: registered while asked");
    }
  }
}

int __cdecl Expand(int page) {
  if (state.expandCount < 16) state.expandCalls[state.expandCount++] = page;
  return state.expandAnswer;
}

TabEntry oneTab[] = {{TabProc, nullptr, 0}};
TabEntry twoTabs[] = {{TabProc, nullptr, 0}, {TabProc, nullptr, 0}};
TabEntry hiddenFirst[] = {{TabProc, nullptr, 1}, {TabProc, nullptr, 0}};
TabEntry noProcSecond[] = {{TabProc, nullptr, 0}, {nullptr, nullptr, 0}};
struct PageSpec {
  TabEntry* tabs;
  int count;
};
// Rows follow the order of UserPage, since Init uses one number for template, name, tabs and
// captions.
const PageSpec pages[USER_PAGE_KINDS] = {{oneTab, 1}, {twoTabs, 2}, {hiddenFirst, 2}, {noProcSecond, 2}};
const wchar_t* const captions[USER_PAGE_KINDS][2] = {
    {L"Only"}, {L"First", L"Second"}, {L"Hidden", L"Shown"}, {L"With", L"Without"}};

// Tab arrays made for UserAddPage: they must outlive the page, as any plug-in's do.
TabEntry extraTabs[16][4];
// Counts rows handed out and never goes down, even when pages are removed, because a row may still
// be in use. The three exports and helpers that draw on it share the 16 rows.
int extraCount;

int __cdecl AddTwoTabPage(HWND hostWindow, const wchar_t* name) {
  if (extraCount >= 16) return -1;
  TabEntry* tabs = extraTabs[extraCount++];
  for (int e = 0; e < 4; ++e) tabs[e] = {TabProc, nullptr, 0};
  return AddPrefsPage(hostWindow, descriptor.instance, 210, name, tabs, 2, -1, Notify, nullptr, nullptr);
}

// Registers all four pages before looking at failInit, so a failing start still leaves them
// registered unless value 2 or 3 takes them back first.
int Init(void) {
  for (int n = 0; n < USER_PAGE_KINDS; ++n) {
    int index = AddPrefsPage(descriptor.hostWindow, descriptor.instance, USER_PAGE_TEMPLATE[n], USER_PAGE_NAME[n],
                             pages[n].tabs, pages[n].count, -1, Notify, nullptr, nullptr);
    state.pageIndex[n] = index;
    for (int tab = 0; tab < pages[n].count; ++tab) SetPrefsTabName(index, tab, captions[n][tab]);
  }
  if (state.failInit == FAIL_INIT_WITHDRAWN) RemovePrefsPages(HostWindow());
  if (state.failInit == FAIL_INIT_TAKES_PAGES_BACK) RemoveOwnPrefsPages();
  return state.failInit ? 1 : 0;
}
void Config(void) { OpenPrefsPage(state.pageIndex[TWO_TABS], HostWindow(), -1); }
void Quit(void) { RemovePrefsPages(HostWindow()); }

}  // namespace

HWND HostWindow(void) { return descriptor.hostWindow; }
DWORD GetHostVersion(HWND window) { return DWORD(SendMessageW(window, WM_USER, 0, 0)); }
// Cuts the text to fit and returns the length stored, not the source's: capacity 4 with "abcdef"
// stores "abc" and returns 3. A null source gives an empty string.
size_t TextCopy(wchar_t* dst, size_t capacity, const wchar_t* src) {
  lstrcpynW(dst, src ? src : L"", int(capacity));
  return size_t(lstrlenW(dst));
}
// Blocks come zeroed from the process heap, and PrefsFree must release them to that same heap.
void* PrefsAlloc(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }
void PrefsFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }

extern "C" {
__declspec(dllexport) Descriptor* winampGetGeneralPurposePlugin(void) {
  descriptor.init = Init;
  descriptor.config = Config;
  descriptor.quit = Quit;
  return &descriptor;
}
// Hands out the live state, so a test can set failInit before Init runs as well as read the logs.
__declspec(dllexport) UserPluginState* __cdecl UserState(void) { return &state; }
__declspec(dllexport) int __cdecl UserAddPage(HWND hostWindow, int dialogId, const wchar_t* name, int tabCount,
                                              bool nullTabs) {
  TabEntry* tabs = nullptr;
  // With nullTabs, or with all rows used, the page is registered with a null array while tabCount
  // is passed unchanged. A row holds four entries.
  if (!nullTabs && extraCount < 16) {
    tabs = extraTabs[extraCount++];
    for (int e = 0; e < 4; ++e) tabs[e] = {TabProc, nullptr, 0};
  }
  return AddPrefsPage(hostWindow, descriptor.instance, dialogId, name, tabs, tabCount, -1, Notify, nullptr, nullptr);
}
__declspec(dllexport) int __cdecl UserAddPlacedPage(HWND hostWindow, const wchar_t* name, int placement,
                                                    bool withExpand) {
  if (extraCount >= 16) return -1;
  TabEntry* tabs = extraTabs[extraCount++];
  for (int e = 0; e < 4; ++e) tabs[e] = {TabProc, nullptr, 0};
  return AddPrefsPage(hostWindow, descriptor.instance, 210, name, tabs, 2, placement, Notify,
                      withExpand ? Expand : nullptr, nullptr);
}
__declspec(dllexport) void __cdecl UserOpenPage(int page, HWND hostWindow, int tab) {
  OpenPrefsPage(page, hostWindow, tab);
}
__declspec(dllexport) void __cdecl UserSetTabName(int page, int tab, const wchar_t* caption) {
  SetPrefsTabName(page, tab, caption);
}
__declspec(dllexport) void __cdecl UserShowTabs(int page, int mode) { ShowPrefsTabs(page, mode); }
__declspec(dllexport) void __cdecl UserRemovePages(HWND hostWindow) { RemovePrefsPages(hostWindow); }
__declspec(dllexport) void __cdecl UserRemoveOwnPages(void) { RemoveOwnPrefsPages(); }
// Answers -2 for a bad kind or first entry, without calling the framework. Kind 1, first 1, count
// 1 registers a page on the second entry of twoTabs, the same memory that Init's page uses.
__declspec(dllexport) int __cdecl UserAddPageOver(HWND hostWindow, int kind, int first, int count) {
  if (kind < 0 || kind >= USER_PAGE_KINDS || first < 0 || first >= pages[kind].count) return -2;
  return AddPrefsPage(hostWindow, descriptor.instance, 210, L"User: over another's tabs", pages[kind].tabs + first,
                      count, -1, Notify, nullptr, nullptr);
}
}
