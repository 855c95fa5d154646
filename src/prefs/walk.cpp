// The walk of the Preferences tree: each page's item found by its name and
// moved where its placement asks.
//
// One pass reads every item once and looks each plug-in item's text up among
// the pages' names, so the walk costs the same per item however many pages are
// registered; a second pass moves the items found, page by page in index order,
// so that a page placed under an earlier page finds that page's item in place.
#include <algorithm>
#include <iterator>

#include "base/convert.h"
#include "base/host_codes.h"
#include "framework.h"

namespace {
// Set only while the framework's own expand or collapse request is sent, so the
// notifications it causes stay away from the pages' callbacks.
bool expandingTree;
// Set while a walk runs: a callback that registers a page meanwhile gets no
// walk of its own in the tree being changed.
bool walking;

// For each page, the tree in which its `treeItem` was found: an item handle is
// used as a parent only in the tree it belongs to.
HWND* itemTrees;
int itemTreeCount;

const int ITEM_TEXT_CAPACITY = 96;
const LPARAM FIRST_PAGE_PARAMETER = 60;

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

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

bool ReadItem(HWND tree, HTREEITEM item, wchar_t (&text)[ITEM_TEXT_CAPACITY], LPARAM* parameter) {
  TVITEMW read = {};
  read.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = int(std::size(text));
  text[0] = 0;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) return false;
  text[std::size(text) - 1] = 0;
  *parameter = read.lParam;
  return true;
}

// (-placement) >> 8 without overflow, for a placement below -1.
LPARAM WantedParameter(int placement) { return LPARAM(-(long long)placement >> 8); }

// The pages being placed, looked up by name and by the player's item they want
// as parent. Each page's name is taken once, as UTF-16 up to the end of its
// buffer: users may write their records' names themselves, terminated or not.
struct PageName {
  int page;
  wchar_t text[PAGE_NAME_CAPACITY_W];
};
struct WantedParent {
  LPARAM parameter;
  int page;
};

// An item found to be a page's, as the first pass met it. Pre-order numbers
// items so that an item's subtree is the run [seq, end): moving an item deletes
// its subtree, and anything found inside it is gone then.
struct Found {
  int page;
  HTREEITEM item;
  int seq, end, depth;
  HTREEITEM parent;  // the player's item wanted as parent, as last met before this item
  int parentSeq;     // its number, -1 for none
};

struct Walk {
  PrefsFramework* table;
  HWND tree;
  int first, count;  // the pages placed: first .. first + count - 1
  PageName* names;   // sorted by name, as lstrcmpiW orders them, then by page
  int named;         // the pages of the range that are registered
  WantedParent* wanted;  // sorted by parameter, then by page
  int wantedCount;
  HTREEITEM* lastParent;  // per page: the wanted parent last met, and its number
  int* lastParentSeq;
  Found* found;
  int foundCount, foundCapacity;
  int* open;  // found items whose subtree the first pass is still in
  int openCount;
  int* gone;  // [start, end) runs of items moved away, in pairs
  int goneCount;
};

void TakeName(const PageRecord* page, DWORD version, wchar_t (&text)[PAGE_NAME_CAPACITY_W]) {
  if (version >= HOST_VERSION_WIDE_NAMES) {
    CopyMemory(text, page->nameBuffer, sizeof text);
    text[std::size(text) - 1] = 0;
    return;
  }
  char narrow[PAGE_NAME_BUFFER_BYTES];
  CopyMemory(narrow, page->nameBuffer, sizeof narrow);
  narrow[std::size(narrow) - 1] = 0;
  // Cut at the unit, as the tree cuts the item texts read back: the two are compared.
  const wchar_t* wide = ToWide(narrow);
  size_t i = 0;
  for (; i + 1 < std::size(text) && wide[i]; ++i) text[i] = wide[i];
  text[i] = 0;
}

bool NameBefore(const PageName& a, const PageName& b) { return lstrcmpiW(a.text, b.text) < 0; }
bool WantedBefore(const WantedParent& a, const WantedParent& b) { return a.parameter < b.parameter; }

// Puts `entry` after the entries it does not come before: equal ones stay in the
// order they were added.
template <typename Entry, typename Before>
void AddSorted(Entry* entries, int& count, const Entry& entry, Before before) {
  Entry* end = entries + count;
  Entry* at = std::upper_bound(entries, end, entry, before);
  std::move_backward(at, end, end + 1);
  *at = entry;
  ++count;
}

// Sorted as they are taken, by binary insertion: page counts are small, and the
// per-item look-ups are what must not grow with them. Pages of one name, and of
// one wanted parent, stay in index order.
bool IndexPages(Walk& walk, DWORD version) {
  walk.names = static_cast<PageName*>(PrefsAlloc(sizeof(PageName) * size_t(walk.count)));
  walk.wanted = static_cast<WantedParent*>(PrefsAlloc(sizeof(WantedParent) * size_t(walk.count)));
  walk.lastParent = static_cast<HTREEITEM*>(PrefsAlloc(sizeof(HTREEITEM) * size_t(walk.count)));
  walk.lastParentSeq = static_cast<int*>(PrefsAlloc(sizeof(int) * size_t(walk.count)));
  if (!walk.names || !walk.wanted || !walk.lastParent || !walk.lastParentSeq) return false;
  for (int p = 0; p < walk.count; ++p) {
    walk.lastParentSeq[p] = -1;
    const PageRecord* page = PageAt(walk.table, walk.first + p);
    if (!page) continue;
    PageName entry;
    entry.page = p;
    TakeName(page, version, entry.text);
    AddSorted(walk.names, walk.named, entry, NameBefore);
    if (page->placement < -1) {
      AddSorted(walk.wanted, walk.wantedCount, {WantedParameter(page->placement), p}, WantedBefore);
    }
  }
  return true;
}

void FreeWalk(Walk& walk) {
  PrefsFree(walk.names);
  PrefsFree(walk.wanted);
  PrefsFree(walk.lastParent);
  PrefsFree(walk.lastParentSeq);
  PrefsFree(walk.found);
  PrefsFree(walk.open);
  PrefsFree(walk.gone);
}

bool NoteFound(Walk& walk, const Found& item) {
  if (walk.foundCount == walk.foundCapacity) {
    int capacity = walk.foundCapacity ? walk.foundCapacity * 2 : 16;
    auto found = static_cast<Found*>(PrefsRealloc(walk.found, sizeof(Found) * size_t(capacity)));
    auto open = static_cast<int*>(PrefsRealloc(walk.open, sizeof(int) * size_t(capacity)));
    if (found) walk.found = found;
    if (open) walk.open = open;
    if (!found || !open) return false;
    walk.foundCapacity = capacity;
  }
  walk.open[walk.openCount++] = walk.foundCount;
  walk.found[walk.foundCount++] = item;
  return true;
}

// The subtrees of found items at `depth` or deeper end before item `seq`.
void CloseSubtrees(Walk& walk, int depth, int seq) {
  while (walk.openCount > 0 && walk.found[walk.open[walk.openCount - 1]].depth >= depth) {
    walk.found[walk.open[--walk.openCount]].end = seq;
  }
}

// One item of the first pass: the wanted parents it is, and the pages it is the item of.
bool LookAt(Walk& walk, HTREEITEM item, int seq, int depth) {
  wchar_t text[ITEM_TEXT_CAPACITY];
  LPARAM parameter = 0;
  if (!ReadItem(walk.tree, item, text, &parameter)) return true;
  const WantedParent* wanted = walk.wanted;
  const WantedParent* wantedEnd = wanted + walk.wantedCount;
  const WantedParent* want = std::lower_bound(
      wanted, wantedEnd, parameter, [](const WantedParent& w, LPARAM value) { return w.parameter < value; });
  for (; want != wantedEnd && want->parameter == parameter; ++want) {
    walk.lastParent[want->page] = item;
    walk.lastParentSeq[want->page] = seq;
  }
  if (parameter < FIRST_PAGE_PARAMETER) return true;
  const PageName* names = walk.names;
  const PageName* namesEnd = names + walk.named;
  const PageName* name = std::lower_bound(
      names, namesEnd, text, [](const PageName& n, const wchar_t* value) { return lstrcmpiW(n.text, value) < 0; });
  for (; name != namesEnd && lstrcmpiW(name->text, text) == 0; ++name) {
    int p = name->page;
    Found found = {p, item, seq, seq + 1, depth, walk.lastParent[p], walk.lastParentSeq[p]};
    if (!NoteFound(walk, found)) return false;
  }
  return true;
}

// Depth first, in pre-order, without recursion; nothing moves in this pass.
bool FindItems(Walk& walk) {
  HTREEITEM item = NextItem(walk.tree, nullptr, TVGN_ROOT);
  HTREEITEM levelParent = nullptr;
  int seq = 0, depth = 0;
  while (item) {
    CloseSubtrees(walk, depth, seq);
    if (!LookAt(walk, item, seq, depth)) return false;
    ++seq;
    HTREEITEM child = NextItem(walk.tree, item, TVGN_CHILD);
    if (child) {
      levelParent = item;
      item = child;
      ++depth;
      continue;
    }
    item = NextItem(walk.tree, item, TVGN_NEXT);
    while (!item && levelParent) {
      item = NextItem(walk.tree, levelParent, TVGN_NEXT);
      levelParent = NextItem(walk.tree, levelParent, TVGN_PARENT);
      --depth;
    }
  }
  CloseSubtrees(walk, 0, seq);
  return true;
}

bool IsGone(const Walk& walk, int seq) {
  for (int g = 0; g + 1 < walk.goneCount; g += 2) {
    if (seq >= walk.gone[g] && seq < walk.gone[g + 1]) return true;
  }
  return false;
}

void NoteGone(Walk& walk, const Found& moved) {
  auto grown = static_cast<int*>(PrefsRealloc(walk.gone, sizeof(int) * size_t(walk.goneCount + 2)));
  if (!grown) return;
  walk.gone = grown;
  walk.gone[walk.goneCount++] = moved.seq;
  walk.gone[walk.goneCount++] = moved.end;
}

// The item to move the page's item under, or 0 to leave it where it is.
HTREEITEM ParentFor(const Walk& walk, const Found& found, int index, PageExpandCallback* expand) {
  const PageRecord* page = PageAt(walk.table, index);
  int placement = page->placement;
  if (placement >= 0) {
    // Only an earlier page, and only by an item found in this same tree.
    if (placement >= index) return nullptr;
    PageRecord* parent = PageAt(walk.table, placement);
    if (!parent || !ItemIsInTree(placement, walk.tree)) return nullptr;
    *expand = parent->expandCallback;
    return parent->treeItem;
  }
  if (placement < -1 && found.parent && !IsGone(walk, found.parentSeq) &&
      found.parent != NextItem(walk.tree, nullptr, TVGN_ROOT)) {
    *expand = page->expandCallback;
    return found.parent;
  }
  return nullptr;
}

// Moves the page's item to the end of `parent`'s children; returns the new item.
HTREEITEM MoveItem(HWND tree, int index, PageRecord* page, HTREEITEM item, HTREEITEM parent,
                   PageExpandCallback expand) {
  wchar_t text[ITEM_TEXT_CAPACITY];
  LPARAM parameter = 0;
  if (!ReadItem(tree, item, text, &parameter)) return item;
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
  page->treeItem = moved;
  bool open = expand ? expand(index) != 0 : true;
  expandingTree = true;
  SendMessageW(tree, TVM_EXPAND, open ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(parent));
  expandingTree = false;
  if (selected == item) SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(moved));
  return moved;
}

// The second pass: each page's items in the order met, pages in index order.
void PlaceFound(Walk& walk) {
  for (int p = 0; p < walk.count; ++p) {
    int index = walk.first + p;
    for (int f = 0; f < walk.foundCount; ++f) {
      const Found found = walk.found[f];
      if (found.page != p || IsGone(walk, found.seq)) continue;
      // Records stay put, but a callback may have changed the table since.
      PageRecord* page = PageAt(walk.table, index);
      if (!page) break;
      LPARAM parameter = 0;
      wchar_t text[ITEM_TEXT_CAPACITY];
      if (!ReadItem(walk.tree, found.item, text, &parameter)) continue;
      page->treeItem = found.item;
      page->tabCountAndItemParam = DWORD(MAKELONG(parameter, HIWORD(page->tabCountAndItemParam)));
      NoteItemTree(index, walk.tree);
      PageExpandCallback expand = nullptr;
      HTREEITEM parent = ParentFor(walk, found, index, &expand);
      // Two items of one text can make an earlier page's item this very item; it
      // cannot go under itself.
      if (!parent || parent == found.item) continue;
      MoveItem(walk.tree, index, page, found.item, parent, expand);
      NoteGone(walk, found);
    }
  }
}
}  // namespace

void PlacePagesInTree(PrefsFramework* table, int first, int count) {
  if (walking || !table || count <= 0 || !IsWindow(table->treeWindow)) return;
  walking = true;
  Walk walk = {};
  walk.table = table;
  walk.tree = table->treeWindow;
  walk.first = first;
  walk.count = count;
  if (IndexPages(walk, RegisteredHostVersion()) && FindItems(walk)) PlaceFound(walk);
  FreeWalk(walk);
  walking = false;
}

bool IsExpandingTree(void) { return expandingTree; }

void ForgetItemsOfTree(HWND tree) {
  for (int i = 0; i < itemTreeCount; ++i) {
    if (itemTrees[i] == tree) itemTrees[i] = nullptr;
  }
}

void ForgetItemTrees(void) {
  PrefsFree(itemTrees);
  itemTrees = nullptr;
  itemTreeCount = 0;
}
