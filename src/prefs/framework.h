// The framework's routines shared between its files; the public ones are in prefs.h.
#pragma once
#include <windows.h>

#include "prefs.h"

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
// A user registered a page through the owner's table.
void CountSharedPage(void);
// A user whose pages are still in another module's table stays loaded: that
// module's teardown calls the pages' callbacks and reads their tab arrays.
void KeepLoadedWhilePagesShared(void);

// The page record at `index`, or null for an index outside the table or an empty slot.
PageRecord* PageAt(const PrefsFramework* table, int index);
inline int TabCountOf(const PageRecord* page) { return int(HIWORD(page->tabCountAndItemParam)); }
inline int CurrentTabOf(const PageRecord* page) { return int(HIWORD(page->tabAndDialogId)); }
inline void SetCurrentTab(PageRecord* page, int tab) {
  page->tabAndDialogId = (DWORD(tab & 0xFFFF) << 16) | LOWORD(page->tabAndDialogId);
}

// The tab container.
INT_PTR CALLBACK PageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void InitPrefsPage(int page, HWND dialog);
void SelectPrefsTab(int page);
void RepaintPrefsTabs(void);
void ApplyTabTexture(HWND window);
// True while `page` is the page on screen: its dialog is the table's page dialog
// and holds the tab control.
bool IsPrefsPageShown(const PrefsFramework* table, int page);

// The Preferences dialog.
LRESULT CALLBACK PrefsDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PlaceInOpenPrefsDialogs(int page);
void InterceptHostDialogs(void);
void ReleaseHostDialogs(void);
