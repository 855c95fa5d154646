#include "base/convert.h"
#include "base/host_codes.h"
#include "base/module.h"
#include "framework.h"

namespace {
// Set only while the framework's own expand or collapse request is sent, so the
// notifications it causes stay away from the pages' callbacks.
bool expandingTree;

// The Preferences dialogs the hook stands in front of. One saved procedure serves
// them all, so it is let go only when the last of them is destroyed.
const int MAX_HOOKED_DIALOGS = 16;
HWND hookedDialogs[MAX_HOOKED_DIALOGS];
int hookedCount;

// For each page, the tree in which its `treeItem` was found: an item handle is
// used as a parent only in the tree it belongs to.
HWND* itemTrees;
int itemTreeCount;

const size_t ITEM_TEXT_CAPACITY = 96;
const LPARAM FIRST_PAGE_PARAMETER = 60;

void NoteHookedDialog(HWND dialog) {
  for (int i = 0; i < hookedCount; ++i) {
    if (hookedDialogs[i] == dialog) return;
  }
  if (hookedCount < MAX_HOOKED_DIALOGS) hookedDialogs[hookedCount++] = dialog;
}

// Drops the dialog; true when it was the last one.
bool ForgetHookedDialog(HWND dialog) {
  for (int i = 0; i < hookedCount; ++i) {
    if (hookedDialogs[i] == dialog) hookedDialogs[i--] = hookedDialogs[--hookedCount];
  }
  return hookedCount == 0;
}

void NoteItemTree(int page, HWND tree) {
  if (page >= itemTreeCount) {
    auto grown = static_cast<HWND*>(PrefsRealloc(itemTrees, sizeof(HWND) * size_t(page + 1)));
    if (!grown) return;
    itemTrees = grown;
    itemTreeCount = page + 1;
  }
  itemTrees[page] = tree;
}

bool ItemIsInTree(int page, HWND tree) { return page < itemTreeCount && itemTrees[page] == tree; }

void ForgetItemsOfTree(HWND tree) {
  for (int i = 0; i < itemTreeCount; ++i) {
    if (itemTrees[i] == tree) itemTrees[i] = nullptr;
  }
}

void NotifyPages(PrefsFramework* table, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < table->pageCount; ++i) {
    PageRecord* page = PageAt(table, i);
    if (page && page->notifyCallback) page->notifyCallback(dialog, int(message), wParam, lParam, i);
  }
}

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Users may write their records' names themselves: a name is read only up to the
// end of its buffer, terminated or not.
bool NamesMatch(const PageRecord* page, const wchar_t* text, DWORD version) {
  if (version >= HOST_VERSION_WIDE_NAMES) {
    wchar_t name[PAGE_NAME_CAPACITY_W];
    CopyMemory(name, page->nameBuffer, sizeof name);
    name[PAGE_NAME_CAPACITY_W - 1] = 0;
    return lstrcmpiW(text, name) == 0;
  }
  char name[PAGE_NAME_BUFFER_BYTES];
  CopyMemory(name, page->nameBuffer, sizeof name);
  name[PAGE_NAME_BUFFER_BYTES - 1] = 0;
  return lstrcmpiW(text, ToWide(name)) == 0;
}

struct Walk {
  PrefsFramework* table;
  HWND tree;
  int index;
  PageRecord* page;
  HTREEITEM foundParent;  // the host item wanted as parent, as last met
  DWORD version;
};

// The item to move the page's item under, or 0 to leave it where it is.
HTREEITEM ParentFor(const Walk& walk, PageExpandCallback* expand) {
  int placement = walk.page->placement;
  if (placement >= 0) {
    // Only an earlier page, and only by an item found in this same tree.
    if (placement >= walk.index) return nullptr;
    PageRecord* parent = PageAt(walk.table, placement);
    if (!parent || !ItemIsInTree(placement, walk.tree)) return nullptr;
    *expand = parent->expandCallback;
    return parent->treeItem;
  }
  if (placement < -1 && walk.foundParent && walk.foundParent != NextItem(walk.tree, nullptr, TVGN_ROOT)) {
    *expand = walk.page->expandCallback;
    return walk.foundParent;
  }
  return nullptr;
}

// Moves the page's item to the end of `parent`'s children; returns the new item.
HTREEITEM MoveItem(const Walk& walk, HTREEITEM item, wchar_t* text, LPARAM parameter, HTREEITEM parent,
                   PageExpandCallback expand) {
  HWND tree = walk.tree;
  HTREEITEM selected = NextItem(tree, nullptr, TVGN_CARET);
  TVITEMW button = {};
  button.mask = TVIF_CHILDREN;
  button.hItem = parent;
  button.cChildren = 1;
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&button));
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  int length = lstrlenW(text);
  if (length > 0 && text[length - 1] == L' ') text[length - 1] = 0;
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = text;
  insert.item.lParam = parameter;
  auto moved = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  walk.page->treeItem = moved;
  bool open = expand ? expand(walk.index) != 0 : true;
  expandingTree = true;
  SendMessageW(tree, TVM_EXPAND, open ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(parent));
  expandingTree = false;
  if (selected == item) SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(moved));
  return moved;
}

// Looks at one item; true when it was the page's and was moved (its old handle
// is gone then, children and all).
bool VisitItem(Walk& walk, HTREEITEM item) {
  wchar_t text[ITEM_TEXT_CAPACITY] = {};
  TVITEMW read = {};
  read.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = int(ITEM_TEXT_CAPACITY);
  if (!SendMessageW(walk.tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) return false;
  text[ITEM_TEXT_CAPACITY - 1] = 0;
  PageRecord* page = walk.page;
  // (-placement) >> 8 without overflow: the placement is below -1 here.
  if (page->placement < -1 && read.lParam == LPARAM(-(long long)page->placement >> 8)) walk.foundParent = item;
  if (read.lParam < FIRST_PAGE_PARAMETER || !NamesMatch(page, text, walk.version)) return false;

  page->treeItem = item;
  page->tabCountAndItemParam = DWORD(MAKELONG(read.lParam, HIWORD(page->tabCountAndItemParam)));
  NoteItemTree(walk.index, walk.tree);
  PageExpandCallback expand = nullptr;
  HTREEITEM parent = ParentFor(walk, &expand);
  // Two items of one text can make an earlier page's item this very item; it
  // cannot go under itself.
  if (!parent || parent == item) return false;
  MoveItem(walk, item, text, read.lParam, parent, expand);
  return true;
}
}  // namespace

namespace {
typedef LONG_PTR(WINAPI* GetLongRoutine)(HWND, int);
typedef LONG_PTR(WINAPI* SetLongRoutine)(HWND, int, LONG_PTR);

// Puts `saved` back in the dialog's word `index` if the hook holds it. The word
// is read in one form, the dialog's own first: read in the other, a procedure
// comes back as a converting handle, never as the hook.
bool HandBackWord(HWND dialog, int index, LONG_PTR hook, LONG_PTR saved) {
  const bool wide = IsWindowUnicode(dialog) != FALSE;
  const GetLongRoutine get[2] = {wide ? GetWindowLongPtrW : GetWindowLongPtrA,
                                 wide ? GetWindowLongPtrA : GetWindowLongPtrW};
  const SetLongRoutine set[2] = {wide ? SetWindowLongPtrW : SetWindowLongPtrA,
                                 wide ? SetWindowLongPtrA : SetWindowLongPtrW};
  for (int form = 0; form < 2; ++form) {
    if (get[form](dialog, index) != hook) continue;
    set[form](dialog, index, saved);
    return true;
  }
  return false;
}

// Dialogs the hook could not hand back (another module's procedure sits over
// it and forwards to it): the hook passes their every message on to the
// procedure it saved for them, table or none, until the dialog is gone.
struct StrandedDialog {
  HWND dialog;
  WNDPROC savedProc;
};
StrandedDialog stranded[MAX_HOOKED_DIALOGS];
int strandedCount;

void Strand(HWND dialog, WNDPROC savedProc) {
  if (!savedProc || strandedCount >= MAX_HOOKED_DIALOGS) return;
  stranded[strandedCount++] = {dialog, savedProc};
}

WNDPROC StrandedProcOf(HWND dialog) {
  for (int i = 0; i < strandedCount; ++i) {
    if (stranded[i].dialog == dialog) return stranded[i].savedProc;
  }
  return nullptr;
}

void ForgetStranded(HWND dialog) {
  for (int i = 0; i < strandedCount; ++i) {
    if (stranded[i].dialog == dialog) stranded[i--] = stranded[--strandedCount];
  }
}
}  // namespace

bool HandBack(HWND dialog, PrefsFramework* table) {
  auto hook = reinterpret_cast<LONG_PTR>(table->dialogHook);
  auto saved = reinterpret_cast<LONG_PTR>(table->savedDialogProc);
  return HandBackWord(dialog, GWLP_WNDPROC, hook, saved) || HandBackWord(dialog, DWLP_DLGPROC, hook, saved);
}

bool IsPrefsDialog(HWND window) {
  return window && GetDlgItem(window, PREFS_TREE_ID) && GetDlgItem(window, PREFS_PAGE_AREA_ID);
}

int HookedPrefsDialogs(void) { return hookedCount; }

void WalkPrefsTree(HTREEITEM* foundParent, HTREEITEM* current, int index) {
  PrefsFramework* table = CurrentPrefsTable();
  PageRecord* page = PageAt(table, index);
  if (!page || !IsWindow(table->treeWindow)) return;
  Walk walk = {table, table->treeWindow, index, page, *foundParent, RegisteredHostVersion()};
  // Depth first, in pre-order, without recursion: the parent of the level being
  // walked is never a moved item, so the walk climbs back through it.
  HTREEITEM item = *current;
  HTREEITEM startParent = item ? NextItem(walk.tree, item, TVGN_PARENT) : nullptr;
  HTREEITEM levelParent = startParent;
  while (item) {
    // Taken before the visit: a moved item's old handle is never asked again.
    HTREEITEM next = NextItem(walk.tree, item, TVGN_NEXT);
    bool moved = VisitItem(walk, item);
    HTREEITEM child = moved ? nullptr : NextItem(walk.tree, item, TVGN_CHILD);
    if (child) {
      levelParent = item;
      item = child;
      continue;
    }
    item = next;
    while (!item && levelParent != startParent) {
      item = NextItem(walk.tree, levelParent, TVGN_NEXT);
      levelParent = NextItem(walk.tree, levelParent, TVGN_PARENT);
    }
  }
  *foundParent = walk.foundParent;
  *current = nullptr;
}

namespace {
// Places page `index` from the first root item on; false, with nothing walked,
// when the table's tree is gone.
bool WalkWholePrefsTree(PrefsFramework* table, int index) {
  if (!IsWindow(table->treeWindow)) return false;
  HTREEITEM foundParent = nullptr;
  HTREEITEM first = NextItem(table->treeWindow, nullptr, TVGN_ROOT);
  WalkPrefsTree(&foundParent, &first, index);
  return true;
}
}  // namespace

void TakePrefsTree(HWND dialog) {
  PrefsFramework* table = CurrentPrefsTable();
  if (!table) return;
  table->treeWindow = GetDlgItem(dialog, PREFS_TREE_ID);
  if (table->savedDialogProc) return;
  // An open dialog the framework did not see created: subclass it.
  table->savedDialogProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(table->dialogHook)));
  NoteHookedDialog(dialog);
}

LRESULT CALLBACK PrefsDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (strandedCount > 0) {
    if (WNDPROC savedProc = StrandedProcOf(window)) {
      LRESULT passed = CallWindowProcW(savedProc, window, message, wParam, lParam);
      if (message == WM_NCDESTROY) ForgetStranded(window);
      return passed;
    }
  }
  PrefsFramework* table = CurrentPrefsTable();
  LRESULT result = 0;
  if (table && table->savedDialogProc) {
    if (message == WM_INITDIALOG) NoteHookedDialog(window);
    result = CallWindowProcW(table->savedDialogProc, window, message, wParam, lParam);
  }
  // The saved procedure may have run anything, the teardown included.
  table = CurrentPrefsTable();
  if (!table) return result;
  switch (message) {
    case WM_INITDIALOG:
      // The player's procedure has filled its tree by now.
      TakePrefsTree(window);
      for (int i = 0; i < table->pageCount; ++i) {
        if (!WalkWholePrefsTree(table, i)) break;
      }
      NotifyPages(table, window, message, wParam, lParam);
      break;
    case WM_NOTIFY:
      if (!expandingTree) NotifyPages(table, window, message, wParam, lParam);
      break;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_CREATE) NotifyPages(table, window, message, wParam, lParam);
      break;
    case WM_DESTROY:
      NotifyPages(table, window, message, wParam, lParam);
      // The player's procedure takes the dialog back for what follows (its
      // children's last notifications, WM_NCDESTROY), as window procedure or as
      // dialog procedure, whichever the framework stood in for; under another
      // module's procedure the hook goes on passing them on.
      if (!HandBack(window, table)) Strand(window, table->savedDialogProc);
      ForgetItemsOfTree(GetDlgItem(window, PREFS_TREE_ID));
      if (ForgetHookedDialog(window)) table->savedDialogProc = nullptr;
      break;
  }
  return result;
}

namespace {
BOOL CALLBACK PlaceInDialog(HWND window, LPARAM page) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // The tree messages carry pointers into this process: another process's
  // windows are never walked.
  if (process != GetCurrentProcessId() || !IsPrefsDialog(window)) return TRUE;
  TakePrefsTree(window);
  PrefsFramework* table = CurrentPrefsTable();
  if (table) WalkWholePrefsTree(table, int(page));
  return TRUE;
}
}  // namespace

void PlaceInOpenPrefsDialogs(int page) { EnumWindows(PlaceInDialog, page); }

void ReleasePrefsDialogs(PrefsFramework* table) {
  for (int i = 0; i < hookedCount; ++i) {
    HWND dialog = hookedDialogs[i];
    if (!IsWindow(dialog) || HandBack(dialog, table)) continue;
    // Another module calls the hook for this dialog's messages, after the
    // player may have freed this module.
    Strand(dialog, table->savedDialogProc);
    KeepModuleLoaded();
  }
  hookedCount = 0;
  table->savedDialogProc = nullptr;
  PrefsFree(itemTrees);
  itemTrees = nullptr;
  itemTreeCount = 0;
}
