// The framework's routines shared between its files; the public ones are in prefs.h.
#pragma once
#include <windows.h>

#include "prefs.h"

// Everything of the libraries but the public interface lives in this namespace:
// a plug-in's own names (a HostWindow of its own, say) never meet them.
namespace corvane {

// Blocks of the process-wide local heap, zero-filled: one module frees what
// another allocated.
void* PrefsAlloc(size_t bytes);
// Null when the block cannot grow; the old block then stays as it was.
void* PrefsRealloc(void* block, size_t bytes);
void PrefsFree(void* block);

// Makes the module's table pointer point at the shared table, creating and
// publishing one when there is none. Null when no table can be had.
PrefsFramework* AttachPrefsFramework(HWND hostWindow);
// The module's table, or null. A user's pointer counts only while "PFsW" still
// holds it: after the owner's teardown the user has no table.
PrefsFramework* CurrentPrefsTable(void);
// True when the table is this module's own (its routines are the table's).
bool OwnsPrefsTable(const PrefsFramework* table);
// The owner's teardown is done: the module has no table any more.
void ForgetPrefsTable(void);
// The window that holds "PFsW" for this module.
HWND PrefsTableWindow(void);
// The player's main window the module found or published the table through:
// every request about the pages goes there, whatever window a caller names.
HWND PrefsHostWindow(void);
// A user registered a page through the owner's table.
void CountSharedPage(void);
// A user took back its pages: nothing in the owner's table reaches its code.
void ReleaseSharedPages(void);
// A user whose pages are still in another module's table stays loaded: that
// module's teardown calls the pages' callbacks and reads their tab arrays.
void KeepLoadedWhilePagesShared(void);

// The pages this module registered itself, by index and record (a slot emptied
// or a table replaced since does not count). Room is made before a page is
// registered, so that a page once registered is always noted.
bool ReserveOwnPage(void);
void NoteOwnPage(int index, const PageRecord* page);
bool IsOwnPage(const PrefsFramework* table, int index);
void ForgetOwnPages(void);

// The owner's AddPrefsPage as the table holds it, for other modules: their pages
// are not the owner's own.
int __cdecl AddSharedPrefsPage(HWND hostWindow, HINSTANCE instance, int dialogId, const wchar_t* name,
                               TabEntry* tabs, int tabCount, int placement, PageNotifyCallback notify,
                               PageExpandCallback expand, TabDialogCreator creator);

// The page record at `index`, or null for an index outside the table or an empty slot.
PageRecord* PageAt(const PrefsFramework* table, int index);
// The count is the low half of a signed number the page's module passed; a
// module that wrote a negative one there has no entries to walk.
inline int TabCountOf(const PageRecord* page) { return int(short(HIWORD(page->tabCountAndItemParam))); }
inline int CurrentTabOf(const PageRecord* page) { return int(HIWORD(page->tabAndDialogId)); }
inline void SetCurrentTab(PageRecord* page, int tab) {
  page->tabAndDialogId = DWORD(MAKELONG(LOWORD(page->tabAndDialogId), tab));
}

// The tab container.
INT_PTR CALLBACK PageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void SelectPrefsTab(int page);
void ApplyTabTexture(HWND window);
// True while `page` is the page on screen: its dialog is the table's page dialog
// and holds the tab control.
bool IsPrefsPageShown(const PrefsFramework* table, int page);

// The host version this module registered its pages with (HOST_VERSION_UNKNOWN
// before the first).
DWORD RegisteredHostVersion(void);
void NoteRegisteredHostVersion(DWORD version);

// The player's Preferences dialog: template 215, told by its tree and page area.
const WORD PREFS_DIALOG_ID = 215;
const int PREFS_TREE_ID = 1173;
const int PREFS_PAGE_AREA_ID = 1186;
bool IsPrefsDialog(HWND window);

// In front of the Preferences dialog, as its dialog procedure or its window procedure.
LRESULT CALLBACK PrefsDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Finds the items of `count` pages from `first` on in the table's tree, and
// moves each where its placement asks.
void PlacePagesInTree(PrefsFramework* table, int first, int count);
// True while the framework's own expand or collapse request is sent.
bool IsExpandingTree(void);
// Item handles of `tree` (a dialog going) are no parents for later walks.
void ForgetItemsOfTree(HWND tree);
// The teardown: no page's item is known in any tree.
void ForgetItemTrees(void);
void PlaceInOpenPrefsDialogs(int page);
// The Preferences dialogs the hook stands in front of now.
int HookedPrefsDialogs(void);
// The owner's teardown: every dialog gets its own procedure back.
void ReleasePrefsDialogs(PrefsFramework* table);

// The player's dialog-creation imports, patched while the table is published.
void InterceptHostDialogs(void);
void ReleaseHostDialogs(void);

}  // namespace corvane
