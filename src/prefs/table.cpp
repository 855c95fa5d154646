#include "base/host_codes.h"
#include "base/module.h"
#include "framework.h"

namespace corvane {

namespace {
// This module's view of the shared framework.
PrefsFramework* table;
HWND tableWindow;   // where "PFsW" was found or set
HWND hostWindowOfTable;  // the player's main window whose first child that is
bool owner;
int sharedPages;    // pages this module registered through another module's table
// The owner's table was seen gone from its window that still exists: its
// teardown has run, so nothing reaches this module's pages any more.
bool sharedTableGone;
// This module holds itself loaded while the table reaches its code: the table's
// routines (the owner) or its pages' procedures and callbacks (a user). An init
// that fails after registering is followed by FreeLibrary with no quit.
bool heldForTable;

void HoldForTable(void) {
  if (heldForTable) return;
  HoldModule();
  heldForTable = true;
}

void ReleaseHoldForTable(void) {
  if (!heldForTable) return;
  heldForTable = false;
  ReleaseModule();
}
DWORD registeredVersion = HOST_VERSION_UNKNOWN;

struct OwnPage {
  int index;
  const PageRecord* record;
};
OwnPage* ownPages;
int ownPageCount;
int ownPageRoom;

PrefsFramework* PublishNewTable(HWND hostWindow) {
  HWND holder = GetWindow(hostWindow, GW_CHILD);
  if (!holder) return nullptr;
  auto created = static_cast<PrefsFramework*>(PrefsAlloc(sizeof(PrefsFramework)));
  if (created) {
    created->addPage = AddSharedPrefsPage;
    created->openPage = OpenPrefsPage;
    created->removePages = RemovePrefsPages;
    created->dialogHook = PrefsDialogHook;
    if (SetPropW(holder, PREFS_TABLE_PROPERTY, created)) {
      tableWindow = holder;
      hostWindowOfTable = hostWindow;
      owner = true;
      table = created;
      HoldForTable();
      // Patched only once the table is there for the replacements to use.
      InterceptHostDialogs();
      return created;
    }
    // A table nobody can find would be a second framework: none at all is better.
    PrefsFree(created);
  }
  return nullptr;
}
}  // namespace

PrefsFramework* AttachPrefsFramework(HWND hostWindow) {
  if (PrefsFramework* current = CurrentPrefsTable()) return current;
  HWND holder = GetWindow(hostWindow, GW_CHILD);
  if (auto found = static_cast<PrefsFramework*>(holder ? GetPropW(holder, PREFS_TABLE_PROPERTY) : nullptr)) {
    table = found;
    tableWindow = holder;
    hostWindowOfTable = hostWindow;
    owner = false;
    return table;
  }
  if (!IsWindow(hostWindow)) return nullptr;
  table = PublishNewTable(hostWindow);
  return table;
}

PrefsFramework* CurrentPrefsTable(void) {
  // The owner frees its table only in its own teardown, so its pointer needs no check.
  if (!table || owner) return table;
  bool windowLives = IsWindow(tableWindow) != FALSE;
  if (!windowLives || GetPropW(tableWindow, PREFS_TABLE_PROPERTY) != table) {
    if (windowLives) sharedTableGone = true;
    table = nullptr;
    tableWindow = nullptr;
    hostWindowOfTable = nullptr;
    ForgetOwnPages();
  }
  return table;
}

bool OwnsPrefsTable(const PrefsFramework* candidate) { return candidate && owner && candidate == table; }

void ForgetPrefsTable(void) {
  table = nullptr;
  tableWindow = nullptr;
  hostWindowOfTable = nullptr;
  owner = false;
  ForgetOwnPages();
  // The teardown is done: nothing in any module reaches this one's code now.
  ReleaseHoldForTable();
}

HWND PrefsTableWindow(void) { return tableWindow; }
HWND PrefsHostWindow(void) { return hostWindowOfTable; }

void CountSharedPage(void) {
  ++sharedPages;
  HoldForTable();
}

DWORD RegisteredHostVersion(void) { return registeredVersion; }
void NoteRegisteredHostVersion(DWORD version) { registeredVersion = version; }

void ReleaseSharedPages(void) {
  sharedPages = 0;
  ReleaseHoldForTable();
}

bool ReserveOwnPage(void) {
  if (ownPageCount < ownPageRoom) return true;
  int room = ownPageRoom + 4;
  auto grown = static_cast<OwnPage*>(PrefsRealloc(ownPages, sizeof(OwnPage) * size_t(room)));
  if (!grown) return false;
  ownPages = grown;
  ownPageRoom = room;
  return true;
}

void NoteOwnPage(int index, const PageRecord* page) {
  if (page && ownPageCount < ownPageRoom) ownPages[ownPageCount++] = {index, page};
}

bool IsOwnPage(const PrefsFramework* from, int index) {
  const PageRecord* page = PageAt(from, index);
  if (!page) return false;
  for (int i = 0; i < ownPageCount; ++i) {
    if (ownPages[i].index == index && ownPages[i].record == page) return true;
  }
  return false;
}

void ForgetOwnPages(void) {
  PrefsFree(ownPages);
  ownPages = nullptr;
  ownPageCount = 0;
  ownPageRoom = 0;
}

void KeepLoadedWhilePagesShared(void) {
  if (owner || sharedPages == 0) return;
  CurrentPrefsTable();
  // Once the holder window is gone nobody can tell whether the owner has torn
  // down yet; staying loaded is the safe answer.
  if (sharedTableGone) ReleaseHoldForTable();
}

PageRecord* PageAt(const PrefsFramework* from, int index) {
  if (!from || index < 0 || index >= from->pageCount || !from->pages) return nullptr;
  return from->pages[index];
}

}  // namespace corvane
