// The shared preferences-page framework: pages of plug-ins in the player's
// Preferences dialog, shown as tab containers. The guide for authors is
// docs/framework.md; the example is examples/hello_prefs/.
//
// Copyright (c) 2026 the Corvane project. MIT Licence (SPDX: MIT):
// Permission is hereby granted, free of charge, to any person obtaining a copy of
// this software and associated documentation files (the "Software"), to deal in
// the Software without restriction, including without limitation the rights to
// use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of
// the Software, and to permit persons to whom the Software is furnished to do so,
// subject to the following conditions: The above copyright notice and this
// permission notice shall be included in all copies or substantial portions of
// the Software. THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
// EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
// MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO
// EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR
// OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
// FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN
// THE SOFTWARE.
//
// Several plug-ins in one player process may each link this library. At run time
// they share one framework: the first module that registers a page (the owner)
// allocates a PrefsFramework table, fills it with its own routines and publishes
// it as the window property "PFsW" on the first child window of the player's
// main window. Every later module (a user) finds the property and sends its
// registration and page-opening calls to the owner's routines through the table.
// The owner's code runs every page: the page dialog procedure, the tab container,
// the tree work and the teardown, for the users' pages too; a user's own copy
// runs only its SetPrefsTabName, ShowPrefsTabs, a RemovePrefsPages that
// removes nothing and its RemoveOwnPrefsPages. Two plug-ins may carry different builds: the first to
// register runs everyone's pages, and what they share never changes (the
// layouts below, the two properties, the routines' arguments and conventions).
//
// Registering a page:
//
//   static TabEntry tabs[2] = {{FirstTabProc, 0, 0}, {SecondTabProc, 0, 0}};
//   int page = AddPrefsPage(mainWindow, instance, IDD_PAGE, L"My page", tabs, 2, -1,
//                           MyNotify, 0, 0);
//   SetPrefsTabName(page, 0, L"General");
//   SetPrefsTabName(page, 1, L"Advanced");
//   ShowPrefsTabs(page, PREFS_TABS_RELABEL);   // a tab control already on screen
//   ...
//   OpenPrefsPage(page, mainWindow, -1);        // from the plug-in's configuration entry
//   ...
//   RemovePrefsPages(mainWindow);               // from the plug-in's quit, always
//   ...
//   RemoveOwnPrefsPages();                      // from an init that registered, then fails
//
// The page's dialog template (IDD_PAGE above) is a child dialog whose first child
// window is a tab control. Entry e of the tab array shows dialog template
// IDD_PAGE + e + 1 of the same instance, created with e as its creation
// parameter. A page with one entry gets no tab container: the player creates the
// page dialog from IDD_PAGE with that entry's own procedure.
//
// Tab positions and entry numbers. A tab position counts the tabs on screen,
// hidden entries left out: OpenPrefsPage's tab, the saved tab asked for and told,
// and the current tab in tabAndDialogId. An entry number indexes the TabEntry
// array: SetPrefsTabName's tab and a child's creation parameter and template.
// They differ once an entry is hidden.
//
// Registering while the Preferences dialog is open places the page's item at
// once. Registering from inside the saved-tab question or the owner's teardown is
// refused (-1).
//
// Conventions. The routines and the callbacks are plain C functions (cdecl);
// TabDialogCreator has the form and convention of CreateDialogParamW (WINAPI).
// Every block the framework allocates comes from the process-wide local heap
// (LocalAlloc), because the owner frees what was allocated for every module. The
// records below are read by several modules, so their layouts are fixed: 32-bit
// words throughout, proven by the static_asserts.
//
// The Preferences dialog. While its table is published, the owner's copy has
// patched the player executable's imports of CreateDialogParamA and
// CreateDialogParamW, so that its hook stands in front of the player's
// Preferences dialog (template 215) from the first message; it then finds each
// page's item in the dialog's tree, moves it where the page's placement asks,
// and passes the dialog's messages to the pages' notify callbacks. The teardown
// gives back the imports and any open dialog.
//
// Lifetime. A page lives from its registration until the owner's teardown (its
// RemovePrefsPages), or until its module takes its own pages back
// (RemoveOwnPrefsPages); the tab array must stay valid for that long, and the
// page's notify callback is told its tab then. So the framework holds its module
// loaded (a counted reference) while the shared table reaches its code: the
// owner from publishing until its teardown, a user from its first page until its
// RemovePrefsPages sees the owner's table gone from a window that still exists
// (a player's FreeLibrary meanwhile leaves it loaded); the owner pins itself for
// good only when an import slot cannot be given back. After the owner's teardown
// a user has no table; its next AddPrefsPage attaches afresh.
//
// Names. The public interface is the C names below and the PREFS_ and PAGE_ macros
// and constants; the libraries keep every other name of theirs in the C++
// namespace corvane, so that a plug-in's own names (a HostWindow or a TextCopy
// of its own, in C or C++) never meet them.
//
// Languages. The header reads as C99 or later and as C++11 or later. In C
// before C11 the layout checks below are arrays of negative size where a layout
// is not as stated.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stddef.h>

// The layouts proven at compile time, in C as in C++.
#ifdef __cplusplus
#define PREFS_LAYOUT_ASSERT(test, why) static_assert(test, why)
extern "C" {
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define PREFS_LAYOUT_ASSERT(test, why) _Static_assert(test, why)
#else
#define PREFS_LAYOUT_JOIN_(a, b) a##b
#define PREFS_LAYOUT_JOIN(a, b) PREFS_LAYOUT_JOIN_(a, b)
#define PREFS_LAYOUT_ASSERT(test, why) typedef char PREFS_LAYOUT_JOIN(PrefsLayoutCheck, __LINE__)[(test) ? 1 : -1]
#endif

// The version of the shared layouts and conventions below (the records, the two
// properties, the routines' arguments). It has never changed; PrefsLayoutVersion
// answers the one a built library holds.
#define PREFS_LAYOUT_VERSION 1

// Messages of the page's notify callback: the framework's own saved-tab exchange.
// wParam of PREFS_SAVED_TAB: asked during AddPrefsPage, lParam is an int* preset
// to 0 for the tab position to start with, and the page argument is the new
// page's index + 1 (the page count once it is added); told during the owner's
// teardown, lParam is the current tab position and the page argument the index.
enum { PREFS_SAVED_TAB = -1, PREFS_SAVED_TAB_ASK = 0, PREFS_SAVED_TAB_TELL = 1 };

// window, message, wParam, lParam, page. Message PREFS_SAVED_TAB comes with
// window 0 and only for pages with more than one entry (page: see above); other
// messages (WM_INITDIALOG, WM_NOTIFY, WM_PARENTNOTIFY for a child created,
// WM_DESTROY) pass on what the Preferences dialog received, to every page in
// index order, with the dialog as window and the page's index.
typedef void(__cdecl* PageNotifyCallback)(HWND window, int message, WPARAM wParam, LPARAM lParam, int page);
// Non-zero expands, zero collapses the parent under which a page's tree item was
// moved; the argument is the moved page's index, also when the callback asked is
// the parent page's.
typedef int(__cdecl* PageExpandCallback)(int page);
// Creates a tab's child dialog (initParam: the entry number); CreateDialogParamW
// when a page names none.
typedef HWND(WINAPI* TabDialogCreator)(HINSTANCE instance, LPCWSTR dialogTemplate, HWND parent, DLGPROC proc,
                                       LPARAM initParam);

// One tab of a page. The page's plug-in owns the array and may write dialogProc
// and hidden at any time (read at the next showing); the framework writes only
// `name`, which the owner frees: set it through SetPrefsTabName.
typedef struct TabEntry {
  DLGPROC dialogProc;  // the tab's child dialog procedure; 0: the tab shows no child
  wchar_t* name;       // caption, allocated by SetPrefsTabName and freed at teardown; 0 until set
  int hidden;          // non-zero: no tab, but the entry still counts for child dialog ids
} TabEntry;
PREFS_LAYOUT_ASSERT(sizeof(TabEntry) == 12, "tab entry is three 32-bit words");
PREFS_LAYOUT_ASSERT(offsetof(TabEntry, dialogProc) == 0, "");
PREFS_LAYOUT_ASSERT(offsetof(TabEntry, name) == 4, "");
PREFS_LAYOUT_ASSERT(offsetof(TabEntry, hidden) == 8, "");

// A page's name is kept up to 95 UTF-16 units (190 bytes of the ANSI code page
// before player 0x5053) and a terminator; a longer one is cut there. The
// player's page record is the first 28 bytes of a PageRecord.
enum {
  PAGE_NAME_CAPACITY_W = 96,   // UTF-16 units, terminator included
  PAGE_NAME_CAPACITY_A = 191,  // bytes, terminator included, for players before 0x5053
  PAGE_NAME_BUFFER_BYTES = 192,
  HOST_PAGE_RECORD_BYTES = 28
};

// One registered page. Its module may write placement, the three callbacks (0
// allowed) and the current tab (the high half of tabAndDialogId) after
// registering; they are read again at each use. Everything else is the
// framework's or the player's: the player keeps this record (not a copy) and
// reads its first 28 bytes, and the framework finds a page dialog's page by
// comparing them.
typedef struct PageRecord {
  HINSTANCE instance;        // holds the page's and the tabs' dialog templates
  int dialogId;              // low 16 bits of the page's template id
  DLGPROC dialogProc;        // what the player gives the page dialog
  void* name;                // &nameBuffer
  DWORD hostWords[3];        // the player's, zero at registration, in its order: where (read; the framework
                             // leaves 0: under General Preferences), then the two it writes while the page is
                             // registered: id (the tree item's parameter) and next
  BYTE nameBuffer[PAGE_NAME_BUFFER_BYTES];  // UTF-16 from player 0x5053, else ANSI bytes
  DWORD tabAndDialogId;      // high: current tab (a tab position); low: dialog id
  TabEntry* tabs;            // the page's plug-in owns the array
  DWORD tabCountAndItemParam;  // high: number of entries; low: the tree item's parameter, 0 until found
  int placement;             // -1 stay; >= 0 under that earlier page; < -1 under the item (another page's too)
                             // whose parameter is (-placement) >> 8, anywhere but the first root (see AddPrefsPage)
  HTREEITEM treeItem;        // the page's tree item as last found
  PageNotifyCallback notifyCallback;  // or 0
  PageExpandCallback expandCallback;  // or 0
  TabDialogCreator dialogCreator;     // or 0 for CreateDialogParamW
} PageRecord;
PREFS_LAYOUT_ASSERT(sizeof(PageRecord) == 252, "page record is 252 bytes");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, instance) == 0, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, dialogId) == 4, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, dialogProc) == 8, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, name) == 12, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, hostWords) == 16, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, hostWords[0]) == 16, "where: the player reads it");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, hostWords[1]) == 20, "id: the player writes it");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, hostWords[2]) == 24, "next: the player writes it");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, nameBuffer) == 28, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, tabAndDialogId) == 220, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, tabs) == 224, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, tabCountAndItemParam) == 228, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, placement) == 232, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, treeItem) == 236, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, notifyCallback) == 240, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, expandCallback) == 244, "");
PREFS_LAYOUT_ASSERT(offsetof(PageRecord, dialogCreator) == 248, "");

typedef int(__cdecl* AddPageRoutine)(HWND hostWindow, HINSTANCE instance, int dialogId, const wchar_t* name,
                                     TabEntry* tabs, int tabCount, int placement, PageNotifyCallback notify,
                                     PageExpandCallback expand, TabDialogCreator creator);
typedef void(__cdecl* OpenPageRoutine)(int page, HWND hostWindow, int tab);
typedef void(__cdecl* RemovePagesRoutine)(HWND hostWindow);

// The shared table, published as "PFsW". Only the owner's code changes
// pageCount and grows pages; a module taking its own pages back
// (RemoveOwnPrefsPages) empties their slots, which stay null until the teardown
// and which every build's routines skip. The window words describe the page now
// shown (the player shows one page at a time).
typedef struct PrefsFramework {
  AddPageRoutine addPage;        // the owner's AddPrefsPage, for the other modules' pages
  OpenPageRoutine openPage;      // the owner's OpenPrefsPage
  RemovePagesRoutine removePages;  // the owner's RemovePrefsPages
  WNDPROC dialogHook;            // the owner's procedure in front of the Preferences dialog
  WNDPROC savedDialogProc;       // where dialogHook passes every message; 0 when none is held
  HWND treeWindow;               // the Preferences dialog's tree (control 1173)
  HWND tabWindow;                // the tab control of the page now shown
  HWND pageDialog;               // the page dialog now shown; 0 when none
  HWND tabChild;                 // the child dialog of the tab now shown
  int pageCount;
  PageRecord** pages;            // pageCount pointers, in order of registration
} PrefsFramework;
PREFS_LAYOUT_ASSERT(sizeof(PrefsFramework) == 44, "framework table is eleven 32-bit words");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, addPage) == 0, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, openPage) == 4, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, removePages) == 8, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, dialogHook) == 12, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, savedDialogProc) == 16, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, treeWindow) == 20, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, tabWindow) == 24, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, pageDialog) == 28, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, tabChild) == 32, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, pageCount) == 36, "");
PREFS_LAYOUT_ASSERT(offsetof(PrefsFramework, pages) == 40, "");

#define PREFS_TABLE_PROPERTY L"PFsW"
#define PREFS_PAGE_PROPERTY L"WAPrefsPage"

// The routines' contracts. All of them run on the player's user-interface
// thread only, like the player's calls of the plug-in. "No table" below is the
// state before this module's first successful AddPrefsPage and after the
// owner's teardown; the routines that take a page index then do nothing. None
// of them reports an error beyond the answers listed: they never fault on a bad
// argument and never touch another module's memory for it. From inside a notify
// callback's saved-tab exchange (asked or told) registering and the teardown are
// refused: AddPrefsPage answers -1, RemovePrefsPages does nothing.
//
// The order at close. When the Preferences dialog closes, its WM_DESTROY reaches
// every page's notify callback first; only then are its children destroyed, so
// the shown tab's child dialog gets its own WM_DESTROY after the callbacks (take
// what the user changed in that WM_DESTROY). The tree's TVN_DELETEITEMW
// notifications pass to the notify callbacks like its others, also for the
// items the framework deletes itself when it moves a page's item (a move is a
// new item and the old one deleted): an item deleted is not always one gone.

// Registers a page; returns its index (0, 1, ... in the process's order of
// registration, shared by all modules), or -1, with nothing made, for each of:
// a hostWindow that is no window (checked at every registration), no table to be
// had (the window has no child window to hold "PFsW"), no memory, a tab count
// below 1 or above 0x7FFF, a null tab array, a tab array that shares an entry
// with a registered page's (the same array twice, say: the two would write one
// set of captions), or a registration from inside the saved-tab question, the
// owner's teardown or a module's taking back of its pages. The one answer covers
// every cause; each is the caller's own argument or moment, so it can be told apart
// before the call (IsWindow, the count, where it calls from).
// When: from the plug-in's initialisation (the player has filled in its main
// window; before that there is no window, and the answer is -1) or later on the
// player's thread; with the Preferences dialog open the page's item is placed at
// once; after the owner's teardown a registration attaches afresh (this module
// may become the owner of a new table).
// hostWindow: the player's main window; always pass the one the player gave.
// `name` may be null (an empty name); a longer name than 95 UTF-16 units (190
// ANSI bytes before player 0x5053) is cut there. Only the low 16 bits of
// `dialogId` count. `notify`, `expand` and `creator` may each be 0. `placement`:
// -1 leaves the page's tree item where the player puts it, an index puts it under
// that earlier page's item, and -(P * 256) under the item with parameter P (the
// player's own, or another page's: pages get 60, 61, ... in registration order)
// anywhere in the tree but its first root item: the last such item before the
// page's own, else the first after it. A page's item is the one of the parameter
// the player wrote into the record's id word, or, where the tree holds none of
// it, the one of the page's name.
int __cdecl AddPrefsPage(HWND hostWindow, HINSTANCE instance, int dialogId, const wchar_t* name, TabEntry* tabs,
                         int tabCount, int placement, PageNotifyCallback notify, PageExpandCallback expand,
                         TabDialogCreator creator);
// Opens the player's Preferences dialog at the page (or moves an open one to
// it); a tab other than -1 (a tab position, hidden entries left out) also becomes
// the page's current tab, its dialog made once. A tab that is no position on the
// page (below -1, or past the tabs shown) is refused: the page opens as with -1,
// on its current tab, and nothing is stored. No answer. Does nothing for an index
// that is not a page and with no table (so nothing after the teardown). The
// request goes to the player through hostWindow: with one that is no window (0,
// say) nothing opens, though a valid tab is still stored as the current tab.
// When: from the plug-in's configuration entry or later on the player's thread,
// not from inside the saved-tab question or the teardown.
void __cdecl OpenPrefsPage(int page, HWND hostWindow, int tab);
// The teardown, in the owner: destroys the page dialog on screen, gives an open
// Preferences dialog its own procedure back, removes every module's pages from
// the player, hands each multi-tab page its current tab (PREFS_SAVED_TAB_TELL),
// frees every block, withdraws "PFsW" and gives the player's imports back. In a
// user, and with no table, it removes nothing. hostWindow is not used: the
// remove requests go to the window the table was published through, the one the
// pages were registered with, whatever is passed (0 included), so that the player
// never keeps a record once freed. When: from the plug-in's quit, always (also
// when it registered nothing). A user's pages stay with the owner until the
// owner's teardown, and the framework keeps that module loaded so long. Not from
// a callback: from a saved-tab exchange it is refused (does nothing). Calling it
// again after the teardown does nothing.
void __cdecl RemovePrefsPages(HWND hostWindow);
// Takes back the pages this module registered itself, whichever module owns the
// table: each is removed from the player (its page dialog first, when it is on
// screen), told its current tab (PREFS_SAVED_TAB_TELL) and freed, and its slot
// in the table is left empty (the other pages keep their indices). In an owner
// whose table then holds no other module's page it is the teardown, as
// RemovePrefsPages; an owner that still runs other modules' pages keeps its
// table and stays loaded. A user gives back the hold the framework took on its
// module, so that the player's FreeLibrary unloads it. When: from an init that
// registered pages and then answers failure, before it answers (the player
// frees such a plug-in at once and never calls its quit), or later on the
// player's thread. Not from a callback; from inside a saved-tab exchange this
// module's copy runs (its own removal, or its teardown or registration as owner)
// it does nothing. With no table, or no page of this module's, it does nothing.
void __cdecl RemoveOwnPrefsPages(void);
// Stores a copy of `caption` (null: empty) as the caption of entry number `tab`
// (an index into the TabEntry array, hidden entries counted). Shown only through
// ShowPrefsTabs. Does nothing for an index that is not a page, a tab outside the
// page's entries, or with no table; with no memory the entry keeps no caption.
// When: any time after the page's registration, the dialog open or not.
void __cdecl SetPrefsTabName(int page, int tab, const wchar_t* caption);

typedef enum PrefsTabsMode { PREFS_TABS_INSERT = 0, PREFS_TABS_RELABEL = 1 } PrefsTabsMode;
// Insert mode fills the page's empty tab control with a tab per entry that is
// not hidden, in entry order: the framework does so itself when the page dialog
// is created, so a plug-in needs it only after emptying the control while its
// page is shown (TCM_DELETEALLITEMS, say, to hide or show an entry at once; into
// a filled control it adds a second set). Re-label mode gives the tabs on screen
// the entries' current captions, after SetPrefsTabName; any mode other than
// PREFS_TABS_INSERT re-labels. Either acts only while that page is shown;
// otherwise, and for an index that is not a page, it does nothing.
void __cdecl ShowPrefsTabs(int page, int mode);

// The record of page `page` in the framework this module uses (its own table or
// the owner's), or null: an index that is not a page, no table (before this
// module's first registration, after the owner's teardown). What a plug-in may
// write in it is said at PageRecord; the pointer is good until the teardown.
// When: any time, from a callback too (the page argument of a notify callback
// other than the saved-tab question is the index to pass).
PageRecord* __cdecl PrefsPageRecord(int page);
// PREFS_LAYOUT_VERSION as the library linked was built with: a plug-in built
// against a prebuilt library can check that it reads the layouts its header
// declares. Any time.
int __cdecl PrefsLayoutVersion(void);

#ifdef __cplusplus
}  // extern "C"
#endif
