#include "base/convert.h"
#include "base/host_codes.h"
#include "base/host_info.h"
#include "base/text.h"
#include "framework.h"

using namespace corvane;

namespace {
const int MAX_TAB_COUNT = 0x7FFF;

// Set while a page's callback is asked for its saved tab and during the
// teardown: the page array is half made or half gone then, and a page
// registered from inside the callback would take the same slot. Also while the
// module takes its own pages back. A teardown or a removal asked for then is
// refused as well: the one under way ends by itself, and one during the question
// would free the page being made.
bool registrationClosed;

// Both forms are cut to the buffer on whole characters by TextCopy: a lead byte
// left alone at the end would swallow the terminator when the player reads it.
void StoreWideName(PageRecord* page, const wchar_t* name) {
  TextCopy(reinterpret_cast<wchar_t*>(page->nameBuffer), PAGE_NAME_CAPACITY_W, name);
}

void StoreNarrowName(PageRecord* page, const wchar_t* name) {
  TextCopy(reinterpret_cast<char*>(page->nameBuffer), PAGE_NAME_CAPACITY_A, ToNarrow(name));
}

// Room for one more page pointer; false when the array cannot grow.
bool GrowPages(PrefsFramework* table) {
  auto grown = static_cast<PageRecord**>(PrefsRealloc(table->pages, sizeof(PageRecord*) * (table->pageCount + 1)));
  if (!grown) return false;
  table->pages = grown;
  return true;
}

// A tab position counts the entries that get a tab.
bool IsTabPosition(const PageRecord* page, int tab) {
  if (!page->tabs || tab < 0) return false;
  int shown = 0;
  for (int e = 0; e < TabCountOf(page); ++e) {
    if (!page->tabs[e].hidden) ++shown;
  }
  return tab < shown;
}

void FreeTabNames(PageRecord* page) {
  if (!page->tabs) return;
  for (int e = 0; e < TabCountOf(page); ++e) {
    PrefsFree(page->tabs[e].name);
    page->tabs[e].name = nullptr;
  }
}

// True when `tabs` shares an entry with a registered page's array: the two
// pages would write one set of captions, and the teardown free them once.
bool TabsInUse(const PrefsFramework* table, const TabEntry* tabs, int tabCount) {
  auto first = reinterpret_cast<UINT_PTR>(tabs);
  UINT_PTR end = first + sizeof(TabEntry) * UINT_PTR(tabCount);
  for (int i = 0; i < table->pageCount; ++i) {
    const PageRecord* page = PageAt(table, i);
    if (!page || !page->tabs || TabCountOf(page) < 1) continue;
    auto pageFirst = reinterpret_cast<UINT_PTR>(page->tabs);
    if (first < pageFirst + sizeof(TabEntry) * UINT_PTR(TabCountOf(page)) && pageFirst < end) return true;
  }
  return false;
}

// Takes page `i` (not null) out of the table and the player, as the teardown
// does with every page. The slot is emptied first: the callback told its tab
// may look at the table, or take its module's own pages back.
void TakeOutPage(PrefsFramework* table, int i) {
  PageRecord* page = table->pages[i];
  table->pages[i] = nullptr;
  // The requests go to the window the page was registered through: the caller's
  // argument may be anything, and a record the player still held once freed
  // would come back as another page.
  SendMessageW(PrefsHostWindow(), WM_USER, reinterpret_cast<WPARAM>(page), HC_REMOVE_PAGE);
  if (page->notifyCallback && TabCountOf(page) > 1) {
    page->notifyCallback(nullptr, PREFS_SAVED_TAB, PREFS_SAVED_TAB_TELL, CurrentTabOf(page), i);
  }
  FreeTabNames(page);
  PrefsFree(page);
}

// The module's pages alone, from whichever table it uses. The page dialog of
// one on screen runs the owner's procedure over this module's tabs: it goes first.
void TakeOutOwnPages(PrefsFramework* table) {
  for (int i = 0; i < table->pageCount; ++i) {
    if (!IsOwnPage(table, i)) continue;
    if (IsPrefsPageShown(table, i)) {
      DestroyWindow(table->pageDialog);
      table->pageDialog = nullptr;
    }
    TakeOutPage(table, i);
  }
  ForgetOwnPages();
}

// True when a page in the table is not this module's own.
bool HoldsOthersPages(const PrefsFramework* table) {
  for (int i = 0; i < table->pageCount; ++i) {
    if (PageAt(table, i) && !IsOwnPage(table, i)) return true;
  }
  return false;
}

int RegisterPage(bool own, HWND hostWindow, HINSTANCE instance, int dialogId, const wchar_t* name, TabEntry* tabs,
                 int tabCount, int placement, PageNotifyCallback notify, PageExpandCallback expand,
                 TabDialogCreator creator) {
  // Checked before anything is made: the arguments may come from another module.
  if (!tabs || tabCount < 1 || tabCount > MAX_TAB_COUNT) return -1;
  // The page goes to the player through this window: without it the player never
  // gets the page, and the indices would no longer follow its list of pages.
  if (!IsWindow(hostWindow)) return -1;
  PrefsFramework* table = AttachPrefsFramework(hostWindow);
  if (!table) return -1;
  if (registrationClosed) return -1;
  // Room to note the page before it exists: a page registered is always one
  // this module can take back.
  if (own && !ReserveOwnPage()) return -1;
  if (!OwnsPrefsTable(table)) {
    int index = table->addPage(hostWindow, instance, dialogId, name, tabs, tabCount, placement, notify, expand,
                               creator);
    if (index >= 0) {
      CountSharedPage();
      NoteOwnPage(index, PageAt(table, index));
    }
    return index;
  }

  if (TabsInUse(table, tabs, tabCount)) return -1;
  if (!GrowPages(table)) return -1;
  DWORD version = GetHostVersion(hostWindow);
  NoteRegisteredHostVersion(version);
  auto page = static_cast<PageRecord*>(PrefsAlloc(sizeof(PageRecord)));
  if (!page) return -1;
  table->pages[table->pageCount] = page;

  page->placement = placement;
  page->tabCountAndItemParam = DWORD(MAKELONG(0, tabCount));
  int startTab = 0;
  if (notify) {
    page->notifyCallback = notify;
    if (tabCount > 1) {
      registrationClosed = true;
      notify(nullptr, PREFS_SAVED_TAB, PREFS_SAVED_TAB_ASK, reinterpret_cast<LPARAM>(&startTab),
             table->pageCount + 1);
      registrationClosed = false;
    }
  }
  page->expandCallback = expand;
  page->dialogCreator = creator;
  page->tabs = tabs;
  page->tabAndDialogId = DWORD(MAKELONG(dialogId, startTab));
  page->instance = instance;
  page->dialogId = LOWORD(dialogId);
  if (version >= HOST_VERSION_WIDE_NAMES) StoreWideName(page, name);
  else StoreNarrowName(page, name);
  page->name = page->nameBuffer;
  // One tab needs no container: the player creates the page from its template
  // with that tab's own procedure.
  page->dialogProc = tabCount == 1 ? tabs[0].dialogProc : PageDialogProc;

  SendMessageW(hostWindow, WM_USER, reinterpret_cast<WPARAM>(page),
               version >= HOST_VERSION_WIDE_NAMES ? HC_ADD_PAGE_W : HC_ADD_PAGE_A);
  table->pageCount += 1;
  if (own) NoteOwnPage(table->pageCount - 1, page);
  PlaceInOpenPrefsDialogs(table->pageCount - 1);
  return table->pageCount - 1;
}
}  // namespace

int __cdecl corvane::AddSharedPrefsPage(HWND hostWindow, HINSTANCE instance, int dialogId, const wchar_t* name,
                                        TabEntry* tabs, int tabCount, int placement, PageNotifyCallback notify,
                                        PageExpandCallback expand, TabDialogCreator creator) {
  return RegisterPage(false, hostWindow, instance, dialogId, name, tabs, tabCount, placement, notify, expand,
                      creator);
}

int __cdecl AddPrefsPage(HWND hostWindow, HINSTANCE instance, int dialogId, const wchar_t* name, TabEntry* tabs,
                         int tabCount, int placement, PageNotifyCallback notify, PageExpandCallback expand,
                         TabDialogCreator creator) {
  return RegisterPage(true, hostWindow, instance, dialogId, name, tabs, tabCount, placement, notify, expand,
                      creator);
}

void __cdecl OpenPrefsPage(int index, HWND hostWindow, int tab) {
  PrefsFramework* table = CurrentPrefsTable();
  PageRecord* page = PageAt(table, index);
  if (!page) return;
  // A tab that is no position on the page is refused, not clamped: the page
  // opens as with -1, and nothing the caller did not ask for is stored to be
  // told back to the page's plug-in and saved. Checked before it is handed on,
  // so that an owner of any build gets only a position or -1.
  if (tab != -1 && !IsTabPosition(page, tab)) tab = -1;
  if (!OwnsPrefsTable(table)) {
    table->openPage(index, hostWindow, tab);
    return;
  }
  if (tab != -1) SetCurrentTab(page, tab);
  // The player shows the page before this returns, so its tab control is set up.
  SendMessageW(hostWindow, WM_USER, reinterpret_cast<WPARAM>(page), HC_OPEN_PREFS);
  // A page dialog made by the request has made the tab's child already; only a
  // page that was on screen before needs the tab switched.
  if (tab != -1 && IsPrefsPageShown(table, index) &&
      SendMessageW(table->tabWindow, TCM_GETCURSEL, 0, 0) != LRESULT(tab)) {
    SendMessageW(table->tabWindow, TCM_SETCURSEL, WPARAM(tab), 0);
    SelectPrefsTab(index);
  }
}

void __cdecl RemovePrefsPages(HWND) {
  KeepLoadedWhilePagesShared();
  PrefsFramework* table = CurrentPrefsTable();
  // A user never tears down: its pages go with the owner's teardown.
  if (!OwnsPrefsTable(table)) return;
  if (registrationClosed) return;
  registrationClosed = true;
  // The page dialog on screen runs this module's procedure: it goes before the
  // module may, whatever the player does when told its page is gone.
  if (IsWindow(table->pageDialog)) DestroyWindow(table->pageDialog);
  table->pageDialog = nullptr;
  // An open Preferences dialog must not reach the records or this module again.
  ReleasePrefsDialogs(table);

  for (int i = 0; i < table->pageCount; ++i) {
    if (PageAt(table, i)) TakeOutPage(table, i);
  }
  ReleaseHostDialogs();

  HWND holder = PrefsTableWindow();
  if (IsWindow(holder) && GetPropW(holder, PREFS_TABLE_PROPERTY) == table) RemovePropW(holder, PREFS_TABLE_PROPERTY);
  PrefsFree(table->pages);
  PrefsFree(table);
  ForgetPrefsTable();
  registrationClosed = false;
}

void __cdecl RemoveOwnPrefsPages(void) {
  KeepLoadedWhilePagesShared();
  PrefsFramework* table = CurrentPrefsTable();
  if (!table || registrationClosed) return;
  // An owner alone in its table tears it down: the next module to register
  // publishes a table of its own, and nothing reaches this module's code.
  if (OwnsPrefsTable(table) && !HoldsOthersPages(table)) {
    RemovePrefsPages(PrefsHostWindow());
    return;
  }
  registrationClosed = true;
  TakeOutOwnPages(table);
  registrationClosed = false;
  // An owner still runs the others' pages, and stays held until its teardown.
  if (!OwnsPrefsTable(table)) ReleaseSharedPages();
}

void __cdecl SetPrefsTabName(int index, int tab, const wchar_t* caption) {
  PageRecord* page = PageAt(CurrentPrefsTable(), index);
  if (!page || !page->tabs || tab < 0 || tab >= TabCountOf(page)) return;
  TabEntry& entry = page->tabs[tab];
  PrefsFree(entry.name);
  entry.name = nullptr;
  size_t length = caption ? size_t(lstrlenW(caption)) : 0;
  auto copy = static_cast<wchar_t*>(PrefsAlloc((length + 2) * sizeof(wchar_t)));
  if (!copy) return;
  TextCopy(copy, length + 1, caption);
  entry.name = copy;
}
