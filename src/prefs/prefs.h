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
// runs only its SetPrefsTabName, ShowPrefsTabs and a RemovePrefsPages that
// removes nothing. Two plug-ins may carry different builds: the first to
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
// RemovePrefsPages); the tab array must stay valid for that long, and the owner's
// teardown calls the page's notify callback. So the framework holds its module
// loaded (a counted reference) while the shared table reaches its code: the
// owner from publishing until its teardown, a user from its first page until its
// RemovePrefsPages sees the owner's table gone from a window that still exists
// (a player's FreeLibrary meanwhile leaves it loaded); the owner pins itself for
// good only when an import slot cannot be given back. After the owner's teardown
// a user has no table; its next AddPrefsPage attaches afresh.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stddef.h>

extern "C" {

// Messages of the page's notify callback: the framework's own saved-tab exchange.
const int PREFS_SAVED_TAB = -1;
// wParam of PREFS_SAVED_TAB: asked during AddPrefsPage, lParam is an int* preset
// to 0 for the tab position to start with, and the page argument is the new
// page's index + 1 (the page count once it is added); told during the owner's
// teardown, lParam is the current tab position and the page argument the index.
const WPARAM PREFS_SAVED_TAB_ASK = 0;
const WPARAM PREFS_SAVED_TAB_TELL = 1;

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
struct TabEntry {
  DLGPROC dialogProc;  // the tab's child dialog procedure; 0: the tab shows no child
  wchar_t* name;       // caption, allocated by SetPrefsTabName and freed at teardown; 0 until set
  int hidden;          // non-zero: no tab, but the entry still counts for child dialog ids
};
static_assert(sizeof(TabEntry) == 12, "tab entry is three 32-bit words");
static_assert(offsetof(TabEntry, dialogProc) == 0, "");
static_assert(offsetof(TabEntry, name) == 4, "");
static_assert(offsetof(TabEntry, hidden) == 8, "");

const int PAGE_NAME_CAPACITY_W = 96;    // UTF-16 units, terminator included
const int PAGE_NAME_CAPACITY_A = 191;   // bytes, terminator included, for players before 0x5053
const int PAGE_NAME_BUFFER_BYTES = 192;
// The player's page record is the first 28 bytes of a PageRecord.
const size_t HOST_PAGE_RECORD_BYTES = 28;

// One registered page. Its module may write placement, the three callbacks (0
// allowed) and the current tab (the high half of tabAndDialogId) after
// registering; they are read again at each use. Everything else is the
// framework's or the player's: the player keeps this record (not a copy) and
// reads its first 28 bytes, and the framework finds a page dialog's page by
// comparing them.
struct PageRecord {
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
};
static_assert(sizeof(PageRecord) == 252, "page record is 252 bytes");
static_assert(offsetof(PageRecord, instance) == 0, "");
static_assert(offsetof(PageRecord, dialogId) == 4, "");
static_assert(offsetof(PageRecord, dialogProc) == 8, "");
static_assert(offsetof(PageRecord, name) == 12, "");
static_assert(offsetof(PageRecord, hostWords) == 16, "");
static_assert(offsetof(PageRecord, hostWords[0]) == 16, "where: the player reads it");
static_assert(offsetof(PageRecord, hostWords[1]) == 20, "id: the player writes it");
static_assert(offsetof(PageRecord, hostWords[2]) == 24, "next: the player writes it");
static_assert(offsetof(PageRecord, nameBuffer) == 28, "");
static_assert(offsetof(PageRecord, tabAndDialogId) == 220, "");
static_assert(offsetof(PageRecord, tabs) == 224, "");
static_assert(offsetof(PageRecord, tabCountAndItemParam) == 228, "");
static_assert(offsetof(PageRecord, placement) == 232, "");
static_assert(offsetof(PageRecord, treeItem) == 236, "");
static_assert(offsetof(PageRecord, notifyCallback) == 240, "");
static_assert(offsetof(PageRecord, expandCallback) == 244, "");
static_assert(offsetof(PageRecord, dialogCreator) == 248, "");

typedef int(__cdecl* AddPageRoutine)(HWND hostWindow, HINSTANCE instance, int dialogId, const wchar_t* name,
                                     TabEntry* tabs, int tabCount, int placement, PageNotifyCallback notify,
                                     PageExpandCallback expand, TabDialogCreator creator);
typedef void(__cdecl* OpenPageRoutine)(int page, HWND hostWindow, int tab);
typedef void(__cdecl* RemovePagesRoutine)(HWND hostWindow);

// The shared table, published as "PFsW". Only the owner's code changes
// pageCount and pages; the window words describe the page now shown (the
// player shows one page at a time).
struct PrefsFramework {
  AddPageRoutine addPage;        // the owner's AddPrefsPage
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
};
static_assert(sizeof(PrefsFramework) == 44, "framework table is eleven 32-bit words");
static_assert(offsetof(PrefsFramework, addPage) == 0, "");
static_assert(offsetof(PrefsFramework, openPage) == 4, "");
static_assert(offsetof(PrefsFramework, removePages) == 8, "");
static_assert(offsetof(PrefsFramework, dialogHook) == 12, "");
static_assert(offsetof(PrefsFramework, savedDialogProc) == 16, "");
static_assert(offsetof(PrefsFramework, treeWindow) == 20, "");
static_assert(offsetof(PrefsFramework, tabWindow) == 24, "");
static_assert(offsetof(PrefsFramework, pageDialog) == 28, "");
static_assert(offsetof(PrefsFramework, tabChild) == 32, "");
static_assert(offsetof(PrefsFramework, pageCount) == 36, "");
static_assert(offsetof(PrefsFramework, pages) == 40, "");

#define PREFS_TABLE_PROPERTY L"PFsW"
#define PREFS_PAGE_PROPERTY L"WAPrefsPage"

// Registers a page; returns its index, or -1 (no table to be had, no memory, a
// tab count below 1 or above 0x7FFF, a null tab array, or a registration from
// inside the saved-tab question or the teardown). `name` may be null (an empty
// name); `notify`, `expand` and `creator` may each be 0. `placement`: -1 leaves
// the page's tree item where the player puts it, an index puts it under that
// earlier page's item, and -(P * 256) under the item with parameter P (the
// player's own, or another page's: pages get 60, 61, ... in registration order)
// anywhere in the tree but its first root item: the last such item before the
// page's own, else the first after it. A page's item is the one of the parameter
// the player wrote into the record's id word, or, where the tree holds none of
// it, the one of the page's name.
int __cdecl AddPrefsPage(HWND hostWindow, HINSTANCE instance, int dialogId, const wchar_t* name, TabEntry* tabs,
                         int tabCount, int placement, PageNotifyCallback notify, PageExpandCallback expand,
                         TabDialogCreator creator);
// Opens the player's Preferences dialog at the page; a tab other than -1 (a tab
// position, hidden entries left out) also becomes the page's current tab.
void __cdecl OpenPrefsPage(int page, HWND hostWindow, int tab);
// The teardown, in the owner: removes every module's pages, hands multi-tab
// pages their current tab, frees every block and withdraws "PFsW". In a user it
// removes nothing.
void __cdecl RemovePrefsPages(HWND hostWindow);
// Stores a copy of `caption` (null: empty) as the caption of entry number `tab`
// (an index into the TabEntry array, hidden entries counted). Shown only through
// ShowPrefsTabs.
void __cdecl SetPrefsTabName(int page, int tab, const wchar_t* caption);

enum PrefsTabsMode { PREFS_TABS_INSERT = 0, PREFS_TABS_RELABEL = 1 };
// Insert mode puts the page's tabs into its tab control; re-label mode gives the
// tabs on screen the entries' captions. Acts only while that page is shown.
void __cdecl ShowPrefsTabs(int page, int mode);

}  // extern "C"
