// The walk of the Preferences tree: each page's item found and moved where its
// placement asks, in up to three passes (PlacePagesInTree runs them):
//
//   1. BY_IDS, or BY_IDS_AND_NAMES when some page has no id: reads the tree in
//      pre-order, one message per item and one more for each item that has
//      children, numbering the items as it meets them. Notes each page's item
//      by its id and every item a page wants as parent, and with names the
//      items of the names of the pages without an id. By ids alone it stops
//      once no page is open (see Walk::open).
//   2. BY_NAMES: only when some page's id is no item of this tree: reads the
//      tree again, for those pages' names. The tree is as pass 1 left it, so
//      the numbers and the parents pass 1 met stand.
//   3. PlaceFound: moves the items found, page by page in index order.
//
// The rules the passes apply, each marked where it is applied:
//   [id before name] A page's item is the one whose parameter the player wrote
//     into the record's id word when it built the tree, the first such item in
//     pre-order. Only a page whose record holds no id, or whose id this tree
//     lacks, goes by its name (compared without case, as the tree cut it), and
//     an item that holds any registered page's id is no other page's by name.
//     Only items of page parameters (FIRST_PAGE_PARAMETER and up) are pages'.
//   [last of a name] Every item of a page's name is placed, in the order met:
//     each becomes the page's item in turn, so the last one is the page's.
//   [nearest earlier parent] A page placed under a parameter (a placement below
//     -1) goes under the last item of that parameter met before the page's own
//     item, else under the first met after it. The tree's first root item is
//     never a parent.
//   [earlier page] A page placed under a page (a placement of 0 or more) goes
//     under that page's item, only an earlier page's, and only one found in
//     this same tree.
//
// Every message that names an item costs a look-up that grows with the tree,
// so the walk sends no more of them than it needs.
#include <algorithm>
#include <iterator>

#include "base/convert.h"
#include "base/host_codes.h"
#include "framework.h"

namespace corvane {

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
// The player's id word of a page record, at offset 20.
const int HOST_WORD_ID = 1;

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

struct ItemRead {
  LPARAM parameter;
  bool hasChildren;
  bool expanded;
};

// One TVM_GETITEMW; the text only when `text` is given.
bool ReadItem(HWND tree, HTREEITEM item, wchar_t* text, ItemRead* read) {
  TVITEMW asked = {};
  asked.mask = TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
  asked.stateMask = TVIS_EXPANDED;
  asked.hItem = item;
  if (text) {
    asked.mask |= TVIF_TEXT;
    asked.pszText = text;
    asked.cchTextMax = ITEM_TEXT_CAPACITY;
    text[0] = 0;
  }
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&asked))) return false;
  if (text) text[ITEM_TEXT_CAPACITY - 1] = 0;
  read->parameter = asked.lParam;
  read->hasChildren = asked.cChildren != 0;
  read->expanded = (asked.state & TVIS_EXPANDED) != 0;
  return true;
}

// (-placement) >> 8 without overflow, for a placement below -1.
LPARAM WantedParameter(int placement) { return LPARAM(-(long long)placement >> 8); }

LPARAM IdOf(const PageRecord* page) { return LPARAM(int(page->hostWords[HOST_WORD_ID])); }

// Pages looked up by a value met in the tree: a parameter (their id, the item
// they want as parent) or a name. Sorted, so that the look-up per item does not
// grow with the pages; pages of one value stay in index order.
struct ByParameter {
  LPARAM parameter;
  int page;
};
struct PageName {
  int page;
  wchar_t text[PAGE_NAME_CAPACITY_W];
};

// An item met that is a page's (by id or by name), or a parent some page wants,
// with its number in pre-order (the same in either reading).
struct Met {
  HTREEITEM item;
  int seq;
  LPARAM parameter;
  int page;  // the page in the range for an item of a page; -1 for a wanted parent
};

struct MetList {
  Met* entries;
  int count, capacity;
};

bool Add(MetList& list, const Met& entry) {
  if (list.count == list.capacity) {
    int capacity = list.capacity ? list.capacity * 2 : 16;
    auto grown = static_cast<Met*>(PrefsRealloc(list.entries, sizeof(Met) * size_t(capacity)));
    if (!grown) return false;
    list.entries = grown;
    list.capacity = capacity;
  }
  list.entries[list.count++] = entry;
  return true;
}

struct PageSought {
  LPARAM id;        // the record's id word, 0 when it holds none a page can have
  LPARAM wanted;    // the parameter of the parent it wants, -1 for none
  int idItemSeq;    // where its item by id was met, -1 until then
  bool parentMet;   // an item it wants as parent was met
};

// What one reading of the tree looks at.
enum Reading {
  BY_IDS = 1,            // the pages' ids and the parents they want
  BY_NAMES = 2,          // the texts, for the pages that go by name
  BY_IDS_AND_NAMES = BY_IDS | BY_NAMES,
};

// The pages that go by name in a reading.
enum NamedPages {
  PAGES_WITHOUT_ID,      // pass 1: their records hold no id
  PAGES_ID_NOT_IN_TREE,  // pass 2: their ids are no item of this tree
};

struct Walk {
  PrefsFramework* table;
  HWND tree;
  int first, count;  // the pages placed: first .. first + count - 1
  PageSought* sought;
  ByParameter* ids;  // the range's pages by id
  int idCount;
  ByParameter* wanted;  // the range's pages by the parameter they want as parent
  int wantedCount;
  LPARAM* claimed;   // every registered page's id: those items are no other page's by name
  int claimedCount;
  PageName* names;   // the pages that go by name in this reading
  int named;
  // Pages a reading of the tree may still find something for: their item by
  // id or a parent they want is not met yet, or they have no id (a page by name
  // is never done: [last of a name]).
  int open;
  MetList pageItems, parents;
  HTREEITEM selected, selectedMoved;  // the tree's selection as a move began, and its new item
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
bool ParameterBefore(const ByParameter& a, const ByParameter& b) { return a.parameter < b.parameter; }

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

const ByParameter* FirstOf(const ByParameter* entries, int count, LPARAM parameter) {
  return std::lower_bound(entries, entries + count, parameter,
                          [](const ByParameter& e, LPARAM value) { return e.parameter < value; });
}

// Its item by id is met, and the parent it wants, if any: reading on finds it nothing.
bool IsDone(const PageSought& s) { return s.id != 0 && s.idItemSeq >= 0 && (s.wanted < 0 || s.parentMet); }

bool IndexPages(Walk& walk) {
  const size_t n = size_t(walk.count);
  walk.sought = static_cast<PageSought*>(PrefsAlloc(sizeof(PageSought) * n));
  walk.ids = static_cast<ByParameter*>(PrefsAlloc(sizeof(ByParameter) * n));
  walk.wanted = static_cast<ByParameter*>(PrefsAlloc(sizeof(ByParameter) * n));
  const int pageCount = walk.table->pageCount > 0 ? walk.table->pageCount : 1;
  walk.claimed = static_cast<LPARAM*>(PrefsAlloc(sizeof(LPARAM) * size_t(pageCount)));
  if (!walk.sought || !walk.ids || !walk.wanted || !walk.claimed) return false;
  for (int i = 0; i < walk.table->pageCount; ++i) {
    const PageRecord* page = PageAt(walk.table, i);
    if (page && IdOf(page) >= FIRST_PAGE_PARAMETER) walk.claimed[walk.claimedCount++] = IdOf(page);
  }
  std::sort(walk.claimed, walk.claimed + walk.claimedCount);
  for (int p = 0; p < walk.count; ++p) {
    PageSought& s = walk.sought[p];
    s = {0, -1, -1, false};
    const PageRecord* page = PageAt(walk.table, walk.first + p);
    if (!page) continue;
    if (IdOf(page) >= FIRST_PAGE_PARAMETER) {
      s.id = IdOf(page);
      AddSorted(walk.ids, walk.idCount, {s.id, p}, ParameterBefore);
    }
    if (page->placement < -1) {
      s.wanted = WantedParameter(page->placement);
      AddSorted(walk.wanted, walk.wantedCount, {s.wanted, p}, ParameterBefore);
    }
    ++walk.open;
  }
  return true;
}

// The pages looked up by name in the coming reading: [id before name].
bool NamePages(Walk& walk, DWORD version, NamedPages which) {
  const bool withId = which == PAGES_ID_NOT_IN_TREE;
  if (!walk.names) walk.names = static_cast<PageName*>(PrefsAlloc(sizeof(PageName) * size_t(walk.count)));
  if (!walk.names) return false;
  walk.named = 0;
  for (int p = 0; p < walk.count; ++p) {
    const PageRecord* page = PageAt(walk.table, walk.first + p);
    const PageSought& s = walk.sought[p];
    if (!page || (withId ? s.id == 0 || s.idItemSeq >= 0 : s.id != 0)) continue;
    PageName entry;
    entry.page = p;
    TakeName(page, version, entry.text);
    AddSorted(walk.names, walk.named, entry, NameBefore);
  }
  return true;
}

void FreeWalk(Walk& walk) {
  PrefsFree(walk.sought);
  PrefsFree(walk.ids);
  PrefsFree(walk.wanted);
  PrefsFree(walk.claimed);
  PrefsFree(walk.names);
  PrefsFree(walk.pageItems.entries);
  PrefsFree(walk.parents.entries);
}

void CloseIfDone(Walk& walk, const PageSought& s, bool wasDone) {
  if (!wasDone && IsDone(s)) --walk.open;
}

// [nearest earlier parent] Every item of a wanted parameter is noted, with its
// number: PlaceFound chooses among them. Not the tree's first root item.
bool NoteWantedParent(Walk& walk, HTREEITEM item, int seq, LPARAM parameter) {
  const ByParameter* wantedEnd = walk.wanted + walk.wantedCount;
  const ByParameter* w = FirstOf(walk.wanted, walk.wantedCount, parameter);
  if (seq == 0 || w == wantedEnd || w->parameter != parameter) return true;
  if (!Add(walk.parents, {item, seq, parameter, -1})) return false;
  for (; w != wantedEnd && w->parameter == parameter; ++w) {
    PageSought& s = walk.sought[w->page];
    bool was = IsDone(s);
    s.parentMet = true;
    CloseIfDone(walk, s, was);
  }
  return true;
}

// [id before name] The first item that holds a page's id is the page's.
bool NoteIdItem(Walk& walk, HTREEITEM item, int seq, LPARAM parameter) {
  if (parameter < FIRST_PAGE_PARAMETER) return true;
  for (const ByParameter* id = FirstOf(walk.ids, walk.idCount, parameter);
       id != walk.ids + walk.idCount && id->parameter == parameter; ++id) {
    PageSought& s = walk.sought[id->page];
    if (s.idItemSeq >= 0) continue;
    bool was = IsDone(s);
    s.idItemSeq = seq;
    CloseIfDone(walk, s, was);
    if (!Add(walk.pageItems, {item, seq, parameter, id->page})) return false;
  }
  return true;
}

// One item as the ids see it: first as a parent, then as a page's own.
bool LookAt(Walk& walk, HTREEITEM item, int seq, LPARAM parameter) {
  return NoteWantedParent(walk, item, seq, parameter) && NoteIdItem(walk, item, seq, parameter);
}

// One item as the names see it. [id before name]: an item that holds a page's
// id is that page's alone. [last of a name]: every item of the name is noted.
bool LookAtByName(Walk& walk, HTREEITEM item, int seq, LPARAM parameter, const wchar_t* text) {
  if (parameter < FIRST_PAGE_PARAMETER ||
      std::binary_search(walk.claimed, walk.claimed + walk.claimedCount, parameter)) {
    return true;
  }
  const PageName* names = walk.names;
  const PageName* namesEnd = names + walk.named;
  const PageName* name = std::lower_bound(
      names, namesEnd, text, [](const PageName& n, const wchar_t* value) { return lstrcmpiW(n.text, value) < 0; });
  for (; name != namesEnd && lstrcmpiW(name->text, text) == 0; ++name) {
    if (!Add(walk.pageItems, {item, seq, parameter, name->page})) return false;
  }
  return true;
}

// One reading of the tree (pass 1 or 2): depth first, in pre-order, without
// recursion, `seq` counting every item met; nothing moves. A reading by names
// reads on to the end ([last of a name]); by ids alone it stops once no page is open.
bool FindItems(Walk& walk, Reading reading) {
  const bool byId = (reading & BY_IDS) != 0;
  const bool byName = (reading & BY_NAMES) != 0;
  wchar_t text[ITEM_TEXT_CAPACITY];
  // The ancestors of the current item, for their next siblings.
  HTREEITEM* ancestors = nullptr;
  int depth = 0, capacity = 0;
  bool done = true;
  HTREEITEM item = NextItem(walk.tree, nullptr, TVGN_ROOT);
  for (int seq = 0; item; ++seq) {
    ItemRead read = {};
    bool readable = ReadItem(walk.tree, item, byName ? text : nullptr, &read);
    if (readable) {
      if ((byId && !LookAt(walk, item, seq, read.parameter)) ||
          (byName && !LookAtByName(walk, item, seq, read.parameter, text))) {
        done = false;
        break;
      }
      if (!byName && walk.open == 0) break;
    }
    HTREEITEM child = readable && read.hasChildren ? NextItem(walk.tree, item, TVGN_CHILD) : nullptr;
    if (child) {
      if (depth == capacity) {
        capacity = capacity ? capacity * 2 : 16;
        auto grown = static_cast<HTREEITEM*>(PrefsRealloc(ancestors, sizeof(HTREEITEM) * size_t(capacity)));
        if (!grown) {
          done = false;
          break;
        }
        ancestors = grown;
      }
      ancestors[depth++] = item;
      item = child;
      continue;
    }
    item = NextItem(walk.tree, item, TVGN_NEXT);
    while (!item && depth > 0) item = NextItem(walk.tree, ancestors[--depth], TVGN_NEXT);
  }
  PrefsFree(ancestors);
  return done;
}

// An item moved gets a new handle, and so does everything under it: whatever
// the walk holds of the old one follows.
void NoteMoved(Walk& walk, HTREEITEM old, HTREEITEM moved) {
  if (old == walk.selected) walk.selectedMoved = moved;
  for (MetList* list : {&walk.pageItems, &walk.parents}) {
    for (int i = 0; i < list->count; ++i) {
      if (list->entries[i].item == old) list->entries[i].item = moved;
    }
  }
  for (int i = 0; i < walk.table->pageCount; ++i) {
    PageRecord* page = PageAt(walk.table, i);
    if (page && page->treeItem == old && ItemIsInTree(i, walk.tree)) page->treeItem = moved;
  }
}

bool IsWithin(HWND tree, HTREEITEM item, HTREEITEM ancestor) {
  for (; item; item = NextItem(tree, item, TVGN_PARENT)) {
    if (item == ancestor) return true;
  }
  return false;
}

HTREEITEM InsertLast(HWND tree, HTREEITEM parent, wchar_t* text, LPARAM parameter) {
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = text;
  insert.item.lParam = parameter;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void ExpandItem(HWND tree, HTREEITEM item, bool open) {
  expandingTree = true;
  SendMessageW(tree, TVM_EXPAND, open ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item));
  expandingTree = false;
}

// Copies what lies under `from` to under `to`, in order, each item as it was
// opened; without recursion, so no depth of the tree can take the stack.
void CopyChildren(Walk& walk, HTREEITEM from, HTREEITEM to, bool opened) {
  struct Level {
    HTREEITEM source, copy;
    bool opened;
  };
  Level* levels = static_cast<Level*>(PrefsAlloc(sizeof(Level) * 16));
  int capacity = 16, depth = 0;
  if (!levels) return;
  levels[0] = {from, to, opened};
  HTREEITEM child = NextItem(walk.tree, from, TVGN_CHILD);
  for (;;) {
    if (!child) {
      if (levels[depth].opened) ExpandItem(walk.tree, levels[depth].copy, true);
      if (depth == 0) break;
      child = NextItem(walk.tree, levels[depth--].source, TVGN_NEXT);
      continue;
    }
    wchar_t text[ITEM_TEXT_CAPACITY];
    ItemRead read = {};
    HTREEITEM copy = ReadItem(walk.tree, child, text, &read)
                         ? InsertLast(walk.tree, levels[depth].copy, text, read.parameter)
                         : nullptr;
    if (copy) NoteMoved(walk, child, copy);
    if (copy && read.hasChildren) {
      if (depth + 1 == capacity) {
        auto grown = static_cast<Level*>(PrefsRealloc(levels, sizeof(Level) * size_t(capacity * 2)));
        if (grown) {
          levels = grown;
          capacity *= 2;
        }
      }
      if (depth + 1 < capacity) {
        levels[++depth] = {child, copy, read.expanded};
        child = NextItem(walk.tree, child, TVGN_CHILD);
        continue;
      }
    }
    child = NextItem(walk.tree, child, TVGN_NEXT);
  }
  PrefsFree(levels);
}

// Moves the page's item, with what lies under it, to the end of `parent`'s
// children; returns the new item.
HTREEITEM MoveItem(Walk& walk, int index, PageRecord* page, HTREEITEM item, HTREEITEM parent,
                   PageExpandCallback expand) {
  HWND tree = walk.tree;
  wchar_t text[ITEM_TEXT_CAPACITY];
  ItemRead read = {};
  if (!ReadItem(tree, item, text, &read)) return item;
  walk.selected = NextItem(tree, nullptr, TVGN_CARET);
  walk.selectedMoved = nullptr;
  TVITEMW button = {};
  button.mask = TVIF_CHILDREN;
  button.hItem = parent;
  button.cChildren = 1;
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&button));
  int length = lstrlenW(text);
  if (length > 0 && text[length - 1] == L' ') text[length - 1] = 0;
  HTREEITEM moved = InsertLast(tree, parent, text, read.parameter);
  if (!moved) return item;
  if (read.hasChildren) CopyChildren(walk, item, moved, read.expanded);
  NoteMoved(walk, item, moved);
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  page->treeItem = moved;
  bool open = expand ? expand(index) != 0 : true;
  ExpandItem(tree, parent, open);
  // The selection follows its item, the moved one or one under it.
  if (walk.selectedMoved) {
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(walk.selectedMoved));
  }
  walk.selected = walk.selectedMoved = nullptr;
  return moved;
}

// [nearest earlier parent] The item wanted as parent for a page item met at
// `seq`: the last one met before it, else the first one after it.
HTREEITEM WantedParentOf(const Walk& walk, LPARAM wanted, int seq) {
  const Met* before = nullptr;
  const Met* after = nullptr;
  for (int i = 0; i < walk.parents.count; ++i) {
    const Met& m = walk.parents.entries[i];
    if (m.parameter != wanted || m.seq == seq) continue;
    if (m.seq < seq) before = &m;
    else if (!after) after = &m;
  }
  const Met* chosen = before ? before : after;
  return chosen ? chosen->item : nullptr;
}

// The item to move the page's item under, or 0 to leave it where it is.
HTREEITEM ParentFor(const Walk& walk, const Met& found, int index, PageExpandCallback* expand) {
  const PageRecord* page = PageAt(walk.table, index);
  int placement = page->placement;
  if (placement >= 0) {
    // [earlier page] Only an earlier page, and only by an item found in this same tree.
    if (placement >= index) return nullptr;
    PageRecord* parent = PageAt(walk.table, placement);
    if (!parent || !ItemIsInTree(placement, walk.tree)) return nullptr;
    *expand = parent->expandCallback;
    return parent->treeItem;
  }
  if (placement < -1) {
    *expand = page->expandCallback;
    return WantedParentOf(walk, WantedParameter(placement), found.seq);
  }
  return nullptr;
}

// Pass 3: each page's items in the order met, pages in index order. [last of a
// name]: each item found becomes the page's in turn; a page by id has one.
void PlaceFound(Walk& walk) {
  for (int p = 0; p < walk.count; ++p) {
    int index = walk.first + p;
    for (int f = 0; f < walk.pageItems.count; ++f) {
      const Met found = walk.pageItems.entries[f];
      if (found.page != p) continue;
      // Records stay put, but a callback may have changed the table since.
      PageRecord* page = PageAt(walk.table, index);
      if (!page) break;
      ItemRead read = {};
      if (!ReadItem(walk.tree, found.item, nullptr, &read)) continue;
      page->treeItem = found.item;
      page->tabCountAndItemParam = DWORD(MAKELONG(read.parameter, HIWORD(page->tabCountAndItemParam)));
      NoteItemTree(index, walk.tree);
      PageExpandCallback expand = nullptr;
      HTREEITEM parent = ParentFor(walk, found, index, &expand);
      // Two items of one text can make an earlier page's item this very item,
      // and a parent may have come to lie under it: it cannot go under itself.
      if (!parent || IsWithin(walk.tree, parent, found.item)) continue;
      MoveItem(walk, index, page, found.item, parent, expand);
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
  const DWORD version = RegisteredHostVersion();
  // Pass 1.
  bool found = IndexPages(walk) && NamePages(walk, version, PAGES_WITHOUT_ID) &&
               FindItems(walk, walk.named > 0 ? BY_IDS_AND_NAMES : BY_IDS);
  // Pass 2, for the pages whose id is no item of this tree. An open page here
  // means pass 1 read the whole tree.
  if (found && walk.open > 0 && NamePages(walk, version, PAGES_ID_NOT_IN_TREE) && walk.named > 0) {
    found = FindItems(walk, BY_NAMES);
  }
  // Pass 3.
  if (found) PlaceFound(walk);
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

}  // namespace corvane
