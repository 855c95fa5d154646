// The framework's work in the player's preferences tree: each page's item found
// and recorded, moved where its placement asks, and the dialog's messages handed
// to the pages' callbacks.
#include <algorithm>
#include <string>
#include <vector>

#include "modules.h"
#include "other_process.h"

using namespace prefs_test;

namespace {
const LPARAM PLAYLIST = 23;          // a player item before the pages (under General Preferences)
const LPARAM GENERAL = 0;            // "General Preferences", the tree's first root item,
                                     // where the player puts a page whose place word is 0
const LPARAM LOCALIZATION = 25;      // its last child of the player's own
const LPARAM TITLES = 21;            // another of its children
const LPARAM MEDIA_LIBRARY = 6, SKINS = 40, PLUG_INS = 30, GENERAL_PURPOSE = 35;  // after the pages
const int FIRST_PARAMETER = 60;

int Under(LPARAM parameter) { return -int(parameter * 256); }

const sim::PrefsTreeItem* ItemOf(const std::vector<sim::PrefsTreeItem>& items, LPARAM parameter) {
  for (const sim::PrefsTreeItem& item : items) {
    if (item.parameter == parameter) return &item;
  }
  return nullptr;
}

// The parameter of the item's parent, or -1 for a root item.
LPARAM ParentOf(const sim::Host& host, LPARAM parameter) {
  std::vector<sim::PrefsTreeItem> items = host.PrefsTreeItems();
  const sim::PrefsTreeItem* item = ItemOf(items, parameter);
  if (!item) return -2;
  for (const sim::PrefsTreeItem& other : items) {
    if (other.item == item->parent) return other.parameter;
  }
  return -1;
}

// Where the item stands in the tree's display order, or -1.
int PositionOf(const sim::Host& host, LPARAM parameter) {
  std::vector<sim::PrefsTreeItem> items = host.PrefsTreeItems();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].parameter == parameter) return int(i);
  }
  return -1;
}

TVITEMW ReadItem(HWND tree, HTREEITEM item, wchar_t* text = nullptr) {
  TVITEMW read = {};
  read.mask = TVIF_CHILDREN | TVIF_STATE | TVIF_PARAM | (text ? TVIF_TEXT : 0);
  read.stateMask = TVIS_EXPANDED;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = 96;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
  return read;
}

// The item of the parent of the item carrying `parameter` (the first of that parameter met), or 0.
HTREEITEM ParentItemOf(const sim::Host& host, LPARAM parameter) {
  std::vector<sim::PrefsTreeItem> items = host.PrefsTreeItems();
  const sim::PrefsTreeItem* item = ItemOf(items, parameter);
  return item ? item->parent : nullptr;
}

// The parameters of the items directly under `parent`, in order.
std::vector<LPARAM> ChildrenOf(const sim::Host& host, HTREEITEM parent) {
  std::vector<LPARAM> children;
  for (const sim::PrefsTreeItem& item : host.PrefsTreeItems()) {
    if (item.parent == parent) children.push_back(item.parameter);
  }
  return children;
}

int CountOf(const sim::Host& host, LPARAM parameter) {
  std::vector<sim::PrefsTreeItem> items = host.PrefsTreeItems();
  return int(std::count_if(items.begin(), items.end(),
                           [&](const sim::PrefsTreeItem& i) { return i.parameter == parameter; }));
}

// An item another module put into the player's tree: last under `parent` (0: the top level).
HTREEITEM InsertForeignItem(HWND tree, HTREEITEM parent, const wchar_t* text, LPARAM parameter) {
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<wchar_t*>(text);
  insert.item.lParam = parameter;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::vector<NotifyCall> Calls(const UserPluginState& s, int message) {
  std::vector<NotifyCall> calls;
  for (int i = 0; i < s.notifyCount; ++i) {
    if (s.notifyCalls[i].message == message) calls.push_back(s.notifyCalls[i]);
  }
  return calls;
}
}  // namespace

// The page's place word is 0: the player lists it under "General Preferences",
// after that item's own children; the framework finds it there and leaves it.
TEST(Tree, ThePlugInsPageIsFoundUnderGeneralPreferencesAndNothingMoves) {
  Modules m;
  ASSERT_TRUE(m.StartCorvane());
  std::vector<sim::PrefsTreeItem> before;
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  std::vector<sim::PrefsTreeItem> items = m.host.PrefsTreeItems();
  const sim::PrefsTreeItem* page = ItemOf(items, FIRST_PARAMETER);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(L"Autoplay Options", page->text);
  EXPECT_EQ(1, page->depth);
  EXPECT_EQ(GENERAL, ParentOf(m.host, FIRST_PARAMETER));
  EXPECT_EQ(PositionOf(m.host, LOCALIZATION) + 1, PositionOf(m.host, FIRST_PARAMETER)) << "after the player's own";
  EXPECT_EQ(page->item, m.Page(0)->treeItem);
  EXPECT_EQ(FIRST_PARAMETER, LOWORD(m.Page(0)->tabCountAndItemParam));
  EXPECT_EQ(2, TabCount(m.Page(0))) << "the tab count keeps the high half";
  EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER), m.Page(0)->treeItem);
  // The host's own tree as the player filled it: sixteen items, the page among them.
  EXPECT_EQ(16u, items.size());
  EXPECT_TRUE(m.host.Exit());
}

TEST(Tree, APageUnderAnEarlierPageFollowsItsParentsExpandAnswer) {
  // A selected item inside a collapsed parent opens the parent, so the
  // parent's state is seen with the selection elsewhere but in one row.
  struct Case {
    const char* name;
    bool parentHasCallback;
    int answer;
    bool expanded;
    bool childSelected;
  } cases[] = {{"the parent answers expand", true, 1, true, false},
               {"the parent answers collapse", true, 0, false, false},
               {"the parent has no callback", false, 0, true, false},
               {"the child's item selected as the tree is filled", true, 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Modules m;
    ASSERT_TRUE(m.StartUser(false));
    m.user.state->expandAnswer = c.answer;
    int parent = m.user.addPlacedPage(m.host.mainWindow, L"Parent page", -1, c.parentHasCallback);
    int child = m.user.addPlacedPage(m.host.mainWindow, L"Child page", parent, false);
    ASSERT_EQ(1, child);
    // The player reopens on the child's page: its item is selected as the tree is filled.
    if (c.childSelected) m.host.prefsSelectWhileFilling = FIRST_PARAMETER + child;
    ASSERT_NE(nullptr, m.host.OpenPrefs());

    HWND tree = m.host.PrefsTree();
    EXPECT_EQ(FIRST_PARAMETER + parent, ParentOf(m.host, FIRST_PARAMETER + child));
    HTREEITEM parentItem = m.host.TreeItemOfParameter(FIRST_PARAMETER + parent);
    TVITEMW read = ReadItem(tree, parentItem);
    EXPECT_EQ(1, read.cChildren) << "the parent shows an expand button";
    EXPECT_EQ(c.expanded, (read.state & TVIS_EXPANDED) != 0);
    if (c.parentHasCallback) {
      ASSERT_EQ(1, m.user.state->expandCount);
      EXPECT_EQ(child, m.user.state->expandCalls[0]) << "asked with the moved page's index";
    }
    // The record and the selection follow the moved item.
    HTREEITEM moved = m.host.TreeItemOfParameter(FIRST_PARAMETER + child);
    EXPECT_EQ(moved, m.Page(child)->treeItem);
    if (c.childSelected) {
      EXPECT_EQ(moved, TreeView_GetSelection(tree));
      EXPECT_EQ(FIRST_PARAMETER + child, m.host.shownParameter);
    }
    m.host.ClosePrefs();
    m.user.removePages(m.host.mainWindow);
  }
}

// The player lists the pages last under "General Preferences", so most of its
// own items come after them: a parent is found anywhere in the tree.
TEST(Tree, PlacementsUnderThePlayersItemsAndTheirLimits) {
  const int OWN = 1, NEXT_PAGE = 2, LATER_PAGE_ITEM = 3;  // placements worked out once the index is known
  struct Case {
    const char* name;
    int placement;
    LPARAM parent;  // GENERAL: stays where the player put it; -3: under the later page
  } cases[] = {
      {"under an item with children", Under(PLAYLIST), PLAYLIST},
      {"the low 8 bits play no part", Under(PLAYLIST) - 7, PLAYLIST},
      {"under Plug-ins, after the pages", Under(PLUG_INS), PLUG_INS},
      {"under one of Plug-ins' children", Under(GENERAL_PURPOSE), GENERAL_PURPOSE},
      {"under Skins", Under(SKINS), SKINS},
      {"under the media library's item", Under(MEDIA_LIBRARY), MEDIA_LIBRARY},
      {"under a later page's item", LATER_PAGE_ITEM, -3},
      {"never under the first root item", -2, GENERAL},
      {"never under a parameter no item has", Under(255), GENERAL},
      {"never under its own item", OWN, GENERAL},
      {"never under a later page", NEXT_PAGE, GENERAL},
  };
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(OrderName(order)) + ": " + c.name);
      Modules m;
      ASSERT_TRUE(m.Start(order));
      const int index = m.Table()->pageCount;
      const LPARAM later = FIRST_PARAMETER + index + 1;
      int placement = c.placement == OWN         ? index
                      : c.placement == NEXT_PAGE ? index + 1
                      : c.placement == LATER_PAGE_ITEM ? Under(later)
                                                   : c.placement;
      int page = m.user.addPlacedPage(m.host.mainWindow, L"Placed", placement, false);
      ASSERT_EQ(index, page);
      m.user.addPlacedPage(m.host.mainWindow, L"Later", -1, false);
      ASSERT_NE(nullptr, m.host.OpenPrefs());
      const LPARAM parameter = FIRST_PARAMETER + page;
      const LPARAM parent = c.parent == -3 ? later : c.parent;
      EXPECT_EQ(parent, ParentOf(m.host, parameter));
      if (c.parent == GENERAL) {
        EXPECT_LT(PositionOf(m.host, parameter), PositionOf(m.host, later)) << "where the player put it";
      } else {
        // The last child of its parent: the next item in display order is none of the parent's.
        std::vector<sim::PrefsTreeItem> items = m.host.PrefsTreeItems();
        int at = PositionOf(m.host, parameter);
        ASSERT_LE(0, at);
        if (size_t(at + 1) < items.size()) EXPECT_GE(items[size_t(at)].depth, items[size_t(at + 1)].depth);
      }
      EXPECT_EQ(m.host.TreeItemOfParameter(parameter), m.Page(page)->treeItem);
      EXPECT_EQ(parameter, LOWORD(m.Page(page)->tabCountAndItemParam));
      m.host.ClosePrefs();
      m.QuitBoth(order);
    }
  }
}

// Pages placed by parameter under pages that move in the same walk: each ends
// under its parent's new item, with a live item of its own.
TEST(Tree, APageGoesUnderTheNewItemOfAPageMovedInTheSameWalk) {
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    const int base = m.Table()->pageCount;
    const LPARAM first = FIRST_PARAMETER + base, second = first + 1, third = first + 2, fourth = first + 3;
    // The second goes under the first, which moves before it.
    ASSERT_EQ(base, m.user.addPlacedPage(m.host.mainWindow, L"Moved first", Under(PLAYLIST), false));
    m.user.addPlacedPage(m.host.mainWindow, L"Under the moved", Under(first), false);
    // The third goes under the fourth, which moves after it, taking it along.
    m.user.addPlacedPage(m.host.mainWindow, L"Under one moved later", Under(fourth), false);
    m.user.addPlacedPage(m.host.mainWindow, L"Moved later", Under(TITLES), false);
    // The player reopens on the third: the selection follows its item through both moves.
    m.host.prefsSelectWhileFilling = third;
    ASSERT_NE(nullptr, m.host.OpenPrefs());
    EXPECT_EQ(m.host.TreeItemOfParameter(third), TreeView_GetSelection(m.host.PrefsTree()));
    EXPECT_EQ(third, m.host.shownParameter);
    EXPECT_EQ(PLAYLIST, ParentOf(m.host, first));
    EXPECT_EQ(first, ParentOf(m.host, second));
    EXPECT_EQ(TITLES, ParentOf(m.host, fourth));
    EXPECT_EQ(fourth, ParentOf(m.host, third));
    std::vector<sim::PrefsTreeItem> items = m.host.PrefsTreeItems();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const LPARAM parameter = first + i;
      EXPECT_EQ(1, int(std::count_if(items.begin(), items.end(),
                                     [&](const sim::PrefsTreeItem& it) { return it.parameter == parameter; })));
      EXPECT_EQ(m.host.TreeItemOfParameter(parameter), m.Page(base + i)->treeItem) << "a live item";
    }
    m.host.ClosePrefs();
    m.QuitBoth(order);
  }
}

// A page's item is the one of the parameter the player wrote into its record;
// a player that writes none leaves the framework the items' texts.
TEST(Tree, ItemsAreTakenByTheirParameterOrByTextAndParameterAlone) {
  for (bool ids : {true, false}) {
    SCOPED_TRACE(ids ? "the player writes the records' ids" : "the player writes no ids");
    Modules m;
    m.host.options.misbehave.prefsWritesNoIds = !ids;
    ASSERT_TRUE(m.StartUser(false));
    // A name with two trailing spaces matches its item and loses one when moved.
    int spaced = m.user.addPlacedPage(m.host.mainWindow, L"Spaced  ", Under(PLAYLIST), false);
    // The player's "Skins" (parameter 40) is never taken for a page named so.
    int skins = m.user.addPlacedPage(m.host.mainWindow, L"SKINS", Under(PLAYLIST), false);
    // "Exact " is not "Exact".
    int exactSpace = m.user.addPlacedPage(m.host.mainWindow, L"Exact ", -1, false);
    int exact = m.user.addPlacedPage(m.host.mainWindow, L"Exact", Under(PLAYLIST), false);
    // Two items of one text: by name both are the first page's, and the last one met wins.
    int same = m.user.addPlacedPage(m.host.mainWindow, L"Same", -1, false);
    int sameAgain = m.user.addPlacedPage(m.host.mainWindow, L"same", -1, false);
    ASSERT_NE(nullptr, m.host.OpenPrefs());
    HWND tree = m.host.PrefsTree();

    wchar_t text[96] = {};
    ReadItem(tree, m.Page(spaced)->treeItem, text);
    EXPECT_STREQ(L"Spaced ", text);
    EXPECT_EQ(PLAYLIST, ParentOf(m.host, FIRST_PARAMETER + spaced));

    EXPECT_EQ(PLAYLIST, ParentOf(m.host, FIRST_PARAMETER + skins));
    EXPECT_EQ(-1, ParentOf(m.host, SKINS)) << "the player's item stays";
    EXPECT_EQ(FIRST_PARAMETER + skins, LOWORD(m.Page(skins)->tabCountAndItemParam));

    EXPECT_EQ(GENERAL, ParentOf(m.host, FIRST_PARAMETER + exactSpace));
    EXPECT_EQ(PLAYLIST, ParentOf(m.host, FIRST_PARAMETER + exact));

    const int sameItemOf = ids ? same : sameAgain;
    EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + sameItemOf), m.Page(same)->treeItem);
    EXPECT_EQ(FIRST_PARAMETER + sameItemOf, LOWORD(m.Page(same)->tabCountAndItemParam));
    EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + sameAgain), m.Page(sameAgain)->treeItem);
    m.host.ClosePrefs();
    m.user.removePages(m.host.mainWindow);
  }
}

TEST(Tree, APageRegisteredWhileTheDialogIsOpenIsPlacedAtOnce) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  // Opened before any framework exists: nothing stands in front of it.
  HWND dialog = m.host.OpenPrefs();
  ASSERT_NE(nullptr, dialog);
  WNDPROC playerProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dialog, GWLP_WNDPROC));

  int first = m.user.addPlacedPage(m.host.mainWindow, L"First", Under(PLAYLIST), false);
  PrefsFramework* table = m.Table();
  ASSERT_NE(nullptr, table);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(table->dialogHook), GetWindowLongPtrW(dialog, GWLP_WNDPROC));
  EXPECT_EQ(playerProc, table->savedDialogProc);
  EXPECT_EQ(PLAYLIST, ParentOf(m.host, FIRST_PARAMETER + first));

  // A second page: placed as well, and the dialog is not subclassed twice.
  int second = m.user.addPlacedPage(m.host.mainWindow, L"Second", first, false);
  EXPECT_EQ(playerProc, table->savedDialogProc);
  EXPECT_EQ(FIRST_PARAMETER + first, ParentOf(m.host, FIRST_PARAMETER + second));

  // The dialog's messages reach the callbacks, and its close puts its procedure back.
  m.user.state->notifyCount = 0;
  SendMessageW(dialog, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 5), 0);
  SendMessageW(dialog, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 5), 0);
  std::vector<NotifyCall> parentNotes = Calls(*m.user.state, WM_PARENTNOTIFY);
  ASSERT_EQ(2u, parentNotes.size()) << "once for each page, only for a child's creation";
  EXPECT_EQ(WM_CREATE, LOWORD(parentNotes[0].wParam));
  EXPECT_EQ(dialog, parentNotes[0].window);
  EXPECT_EQ(first, parentNotes[0].page);
  EXPECT_EQ(second, parentNotes[1].page);

  m.user.state->notifyCount = 0;
  EXPECT_TRUE(m.host.ClosePrefs());
  EXPECT_EQ(2u, Calls(*m.user.state, WM_DESTROY).size());
  EXPECT_EQ(nullptr, table->savedDialogProc);
  // Open again: created through the patched import this time, with the hook in front.
  dialog = m.host.OpenPrefs();
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(table->dialogHook), GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  EXPECT_EQ(playerProc, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dialog, GWLP_WNDPROC)));
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

TEST(Tree, TheCallbacksHearTheDialogButNotTheFrameworksOwnExpand) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  int parent = m.user.addPlacedPage(m.host.mainWindow, L"Parent page", -1, true);
  int child = m.user.addPlacedPage(m.host.mainWindow, L"Child page", parent, false);
  m.user.state->notifyCount = 0;
  HWND dialog = m.host.OpenPrefs();
  ASSERT_NE(nullptr, dialog);
  const UserPluginState& s = *m.user.state;

  // WM_INITDIALOG once per page with a callback, after the items were placed.
  std::vector<NotifyCall> init = Calls(s, WM_INITDIALOG);
  ASSERT_EQ(2u, init.size());
  EXPECT_EQ(dialog, init[0].window);
  EXPECT_EQ(parent, init[0].page);
  EXPECT_EQ(child, init[1].page);
  // The framework's own expand request of the parent is not heard.
  HTREEITEM parentItem = m.host.TreeItemOfParameter(FIRST_PARAMETER + parent);
  ASSERT_NE(nullptr, parentItem);
  ASSERT_EQ(1, m.user.state->expandCount) << "the parent was expanded by the framework";
  for (const NotifyCall& call : Calls(s, WM_NOTIFY)) EXPECT_NE(parentItem, call.item);
  // The user's collapsing of it is heard (a tree tells of a TVM_EXPAND only the
  // first time an item opens; the user's keys it always tells).
  SendMessageW(m.host.PrefsTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(parentItem));
  m.user.state->notifyCount = 0;
  SendMessageW(m.host.PrefsTree(), WM_KEYDOWN, VK_LEFT, 0);
  int heard = 0;
  for (const NotifyCall& call : Calls(s, WM_NOTIFY)) {
    if (call.item == parentItem) ++heard;
  }
  EXPECT_EQ(4, heard) << "expanding and expanded, once for each page";
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}


TEST(Tree, APageNeverGoesUnderItsOwnItem) {
  // Both items read "Twin": the first page's item ends as the second page's, so
  // the second page would be moved under itself.
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  int first = m.user.addPlacedPage(m.host.mainWindow, L"Twin", -1, false);
  int second = m.user.addPlacedPage(m.host.mainWindow, L"Twin", first, false);
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  HTREEITEM item = m.Page(second)->treeItem;
  ASSERT_NE(nullptr, item);
  std::vector<sim::PrefsTreeItem> items = m.host.PrefsTreeItems();
  bool inTree = false;
  for (const sim::PrefsTreeItem& i : items) inTree = inTree || i.item == item;
  EXPECT_TRUE(inTree) << "the second page's item is an item of the tree";
  EXPECT_EQ(2, int(std::count_if(items.begin(), items.end(),
                                 [](const sim::PrefsTreeItem& i) { return i.text == L"Twin"; })));
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

TEST(Tree, APreferencesDialogOfAnotherProcessIsLeftAlone) {
  // Its tree messages would carry pointers into this process.
  fixture::OtherProcess other;
  ASSERT_TRUE(other.Start(L"prefs_foreign_prefs.exe", L"\"Foreign page\""));

  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  // Registered with no Preferences dialog of this process open: only the other
  // process's dialog could be taken.
  int page = m.user.addPlacedPage(m.host.mainWindow, L"Foreign page", Under(PLAYLIST), false);
  EXPECT_EQ(0, page);
  EXPECT_EQ(nullptr, m.Page(page)->treeItem);
  EXPECT_EQ(nullptr, m.Table()->savedDialogProc);
  EXPECT_EQ(nullptr, m.Table()->treeWindow) << "the other process's tree was taken";
  EXPECT_EQ(0u, other.Finish()) << "1: its procedure or tree was changed; 2: it could not start";
  m.user.removePages(m.host.mainWindow);
}

TEST(Tree, AParentsItemFromAnEarlierDialogIsNeverUsed) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  int parent = m.user.addPlacedPage(m.host.mainWindow, L"Parent page", -1, false);
  int child = m.user.addPlacedPage(m.host.mainWindow, L"Child page", parent, false);
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  ASSERT_EQ(FIRST_PARAMETER + parent, ParentOf(m.host, FIRST_PARAMETER + child));
  HTREEITEM stale = m.Page(parent)->treeItem;
  m.host.ClosePrefs();

  // The next dialog has no item for the parent: its record keeps the old handle,
  // which must not be taken for an item of the new tree.
  m.host.options.misbehave.prefsLeaveOut = FIRST_PARAMETER + parent;
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  EXPECT_EQ(stale, m.Page(parent)->treeItem);
  EXPECT_EQ(GENERAL, ParentOf(m.host, FIRST_PARAMETER + child)) << "the child stays where the player put it";
  EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + child), m.Page(child)->treeItem);
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

TEST(Tree, TheOwnersTeardownGivesAnOpenDialogItsProcedureBack) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  HWND dialog = m.host.OpenPrefs();
  LONG_PTR playerProc = GetWindowLongPtrW(dialog, GWLP_WNDPROC);
  m.user.addPlacedPage(m.host.mainWindow, L"Placed", Under(PLAYLIST), false);
  ASSERT_NE(playerProc, GetWindowLongPtrW(dialog, GWLP_WNDPROC)) << "subclassed";
  m.user.removePages(m.host.mainWindow);
  EXPECT_EQ(playerProc, GetWindowLongPtrW(dialog, GWLP_WNDPROC));
  m.user.state->notifyCount = 0;
  // The dialog goes on working, and no callback of the freed pages is called.
  SendMessageW(dialog, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 5), 0);
  EXPECT_TRUE(m.host.ClosePrefs());
  EXPECT_EQ(0, m.user.state->notifyCount);
}

namespace {
// Another copy of the user plug-in, under a name of its own: its own module
// with its own copy of the framework, its pages named as the original's.
struct UserCopy {
  sim::Plugin* plugin = nullptr;
  UserAddPlacedPageRoutine addPlacedPage = nullptr;
  UserRemovePagesRoutine removePages = nullptr;
};

UserCopy LoadRenamedCopy(sim::Host& host) {
  UserCopy copy;
  const std::wstring path = host.iniDirectory + L"\\gen_renamed_user.dll";
  if (!CopyFileW(sim::BesideProgram(USER_PLUGIN_FILE).c_str(), path.c_str(), FALSE)) return copy;
  copy.plugin = host.LoadPlugin(path);
  if (!copy.plugin) return copy;
  HMODULE m = copy.plugin->module;
  copy.addPlacedPage = reinterpret_cast<UserAddPlacedPageRoutine>(GetProcAddress(m, USER_ADD_PLACED_PAGE_EXPORT));
  copy.removePages = reinterpret_cast<UserRemovePagesRoutine>(GetProcAddress(m, USER_REMOVE_PAGES_EXPORT));
  return copy;
}
}  // namespace

// An author's plug-in and a renamed copy of it, each with a main page and a
// sub-page under it: the names are the same, the player's ids tell them apart.
TEST(Tree, PagesOfTheSameNamesInTwoPlugInsEachGoUnderTheirOwnMainPage) {
  for (bool copyFirst : {false, true}) {
    SCOPED_TRACE(copyFirst ? "the copy registers first" : "the original registers first");
    Modules m;
    ASSERT_TRUE(m.StartUser(false));
    UserCopy copy = LoadRenamedCopy(m.host);
    ASSERT_NE(nullptr, copy.addPlacedPage);
    ASSERT_NE(m.user.plugin->module, copy.plugin->module);
    UserAddPlacedPageRoutine add[2] = {m.user.addPlacedPage, copy.addPlacedPage};
    if (copyFirst) std::swap(add[0], add[1]);
    int main[2], sub[2];
    for (int k = 0; k < 2; ++k) {
      main[k] = add[k](m.host.mainWindow, L"Main page", -1, false);
      sub[k] = add[k](m.host.mainWindow, L"Sub-page", main[k], false);
    }
    ASSERT_EQ(4, m.Table()->pageCount) << "one table for both";
    ASSERT_NE(nullptr, m.host.OpenPrefs());
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(FIRST_PARAMETER + main[k], ParentOf(m.host, FIRST_PARAMETER + sub[k]));
      EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + main[k]), m.Page(main[k])->treeItem);
      EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + sub[k]), m.Page(sub[k])->treeItem);
    }
    m.host.ClosePrefs();
    // The owner's teardown first: the other then holds no page in a live table.
    UserRemovePagesRoutine remove[2] = {m.user.removePages, copy.removePages};
    if (copyFirst) std::swap(remove[0], remove[1]);
    remove[0](m.host.mainWindow);
    remove[1](m.host.mainWindow);
  }
}

// Three pages of one name, the third registered while the dialog is open and
// placed under the first: each page's item is in the tree once, and every item
// a record holds is live; with the player's ids each is the page's own.
TEST(Tree, ThreePagesOfOneNameKeepLiveItemsOfTheirOwn) {
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    for (bool ids : {true, false}) {
      SCOPED_TRACE(std::string(OrderName(order)) + (ids ? ", ids written" : ", no ids"));
      Modules m;
      m.host.options.misbehave.prefsWritesNoIds = !ids;
      ASSERT_TRUE(m.Start(order));
      int first = m.user.addPlacedPage(m.host.mainWindow, L"Triplet", -1, false);
      int second = m.user.addPlacedPage(m.host.mainWindow, L"Triplet", first, false);
      ASSERT_NE(nullptr, m.host.OpenPrefs());
      int third = m.user.addPlacedPage(m.host.mainWindow, L"Triplet", first, false);
      ASSERT_EQ(second + 1, third);
      std::vector<sim::PrefsTreeItem> items = m.host.PrefsTreeItems();
      EXPECT_EQ(3, int(std::count_if(items.begin(), items.end(),
                                     [](const sim::PrefsTreeItem& i) { return i.text == L"Triplet"; })));
      for (int page : {first, second, third}) {
        SCOPED_TRACE(page);
        HTREEITEM held = m.Page(page)->treeItem;
        auto live =
            std::find_if(items.begin(), items.end(), [&](const sim::PrefsTreeItem& i) { return i.item == held; });
        ASSERT_NE(items.end(), live) << "the record's item is an item of the tree";
        EXPECT_EQ(L"Triplet", live->text);
        if (ids) EXPECT_EQ(FIRST_PARAMETER + page, live->parameter);
      }
      if (ids) {
        EXPECT_EQ(FIRST_PARAMETER + first, ParentOf(m.host, FIRST_PARAMETER + second));
        EXPECT_EQ(FIRST_PARAMETER + first, ParentOf(m.host, FIRST_PARAMETER + third));
      }
      m.host.ClosePrefs();
      m.QuitBoth(order);
    }
  }
}

// The pages below are registered while the dialog is open, each walk a page's
// own: the tree is the player's with what the test put into it before.

// Another module's item carries the parameter the player gives the next page,
// under Skins: after the player's own item of it, before the parent the page
// wants. The first met is the page's and moves; the other stays.
TEST(Tree, OfTwoItemsCarryingAPagesIdOnlyTheFirstMetIsTaken) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  HWND tree = m.host.PrefsTree();
  HTREEITEM skins = m.host.TreeItemOfParameter(SKINS);
  HTREEITEM copy = InsertForeignItem(tree, skins, L"Copy", FIRST_PARAMETER);
  int page = m.user.addPlacedPage(m.host.mainWindow, L"Placed", Under(PLUG_INS), false);
  ASSERT_EQ(0, page);
  EXPECT_EQ(2, CountOf(m.host, FIRST_PARAMETER));
  HTREEITEM plugIns = m.host.TreeItemOfParameter(PLUG_INS);
  EXPECT_EQ(FIRST_PARAMETER, ChildrenOf(m.host, plugIns).back());
  EXPECT_EQ(skins, TreeView_GetParent(tree, copy)) << "the later item stays";
  EXPECT_EQ(plugIns, TreeView_GetParent(tree, m.Page(page)->treeItem));
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

// A player that wrote the first page's id but not the second's: the second goes
// by its name, and the first page's item of that name is not one it may take.
TEST(Tree, APageWithoutAnIdNeverTakesTheItemOfAnotherPageOfItsName) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  int first = m.user.addPlacedPage(m.host.mainWindow, L"Same", Under(SKINS), false);
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  ASSERT_EQ(SKINS, ParentOf(m.host, FIRST_PARAMETER + first)) << "after where the player puts the next page, in tree order";
  m.host.options.misbehave.prefsWritesNoIds = true;
  int second = m.user.addPlacedPage(m.host.mainWindow, L"Same", Under(PLAYLIST), false);
  ASSERT_EQ(0u, m.Page(second)->hostWords[1]) << "no id";
  EXPECT_EQ(SKINS, ParentOf(m.host, FIRST_PARAMETER + first));
  EXPECT_EQ(PLAYLIST, ParentOf(m.host, FIRST_PARAMETER + second));
  EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + first), m.Page(first)->treeItem);
  EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + second), m.Page(second)->treeItem);
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

// Two items of the wanted parameter before the page's own (which the player
// puts last under "General Preferences"): the player's "Titles" and another
// module's item of its parameter further down, under "Localization".
TEST(Tree, OfTwoWantedParentsBeforeThePageTheNearestIsTaken) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  HWND tree = m.host.PrefsTree();
  HTREEITEM nearer = InsertForeignItem(tree, m.host.TreeItemOfParameter(LOCALIZATION), L"Titles again", TITLES);
  int page = m.user.addPlacedPage(m.host.mainWindow, L"Placed", Under(TITLES), false);
  EXPECT_EQ(nearer, ParentItemOf(m.host, FIRST_PARAMETER + page));
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

// A player that writes no ids, and a page registered later under the name of
// one placed before: by name it takes that page's item too, and moves it with
// the page under it. Every record keeps an item that opens its page.
TEST(Tree, APagePlacedInAnEarlierWalkFollowsItsParentMovedInALaterOne) {
  Modules m;
  m.host.options.misbehave.prefsWritesNoIds = true;
  ASSERT_TRUE(m.StartUser(false));
  int parent = m.user.addPlacedPage(m.host.mainWindow, L"Parent", Under(SKINS), false);
  int child = m.user.addPlacedPage(m.host.mainWindow, L"Child", parent, false);
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  ASSERT_EQ(FIRST_PARAMETER + parent, ParentOf(m.host, FIRST_PARAMETER + child));
  m.user.addPlacedPage(m.host.mainWindow, L"Parent", Under(PLAYLIST), false);
  ASSERT_EQ(PLAYLIST, ParentOf(m.host, FIRST_PARAMETER + parent)) << "moved by the later walk";
  ASSERT_EQ(FIRST_PARAMETER + parent, ParentOf(m.host, FIRST_PARAMETER + child));
  HTREEITEM held = m.Page(child)->treeItem;
  EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + child), held);
  // Selected through the item its record holds, the page opens.
  SendMessageW(m.host.PrefsTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(held));
  EXPECT_EQ(FIRST_PARAMETER + child, m.host.shownParameter);
  EXPECT_NE(nullptr, m.host.pageDialog);
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

// The item of the page's id that is met first lies under the parent the page
// wants already, but another item follows it there: the page's item is moved
// to the end all the same.
TEST(Tree, APageUnderItsWantedParentButNotLastIsMovedToTheEnd) {
  const LPARAM OTHER = 300;  // an item of another module's, which selects nothing
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  HWND tree = m.host.PrefsTree();
  HTREEITEM playlist = m.host.TreeItemOfParameter(PLAYLIST);
  InsertForeignItem(tree, playlist, L"Placed", FIRST_PARAMETER);
  InsertForeignItem(tree, playlist, L"Other", OTHER);
  int page = m.user.addPlacedPage(m.host.mainWindow, L"Placed", Under(PLAYLIST), false);
  ASSERT_EQ(0, page);
  EXPECT_EQ((std::vector<LPARAM>{OTHER, FIRST_PARAMETER}), ChildrenOf(m.host, playlist));
  EXPECT_EQ(playlist, TreeView_GetParent(tree, m.Page(page)->treeItem));
  EXPECT_EQ(FIRST_PARAMETER, ChildrenOf(m.host, TreeView_GetRoot(tree)).back()) << "the player's own item stays";
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

// Each page wants the other's item as parent. The first goes under the second;
// the second's wanted parent then lies under its own item, so it stays.
TEST(Tree, AWantedParentUnderThePagesOwnItemLeavesTheItemInPlace) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  int first = m.user.addPlacedPage(m.host.mainWindow, L"First", Under(FIRST_PARAMETER + 1), false);
  int second = m.user.addPlacedPage(m.host.mainWindow, L"Second", first, false);
  ASSERT_EQ(0, first) << "the second's parameter is known";
  ASSERT_EQ(1, second);
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  EXPECT_EQ(FIRST_PARAMETER + second, ParentOf(m.host, FIRST_PARAMETER + first));
  EXPECT_EQ(GENERAL, ParentOf(m.host, FIRST_PARAMETER + second));
  EXPECT_EQ(1, CountOf(m.host, FIRST_PARAMETER + first));
  EXPECT_EQ(1, CountOf(m.host, FIRST_PARAMETER + second));
  EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + first), m.Page(first)->treeItem);
  EXPECT_EQ(m.host.TreeItemOfParameter(FIRST_PARAMETER + second), m.Page(second)->treeItem);
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);
}

namespace {
// A page another plug-in registers with the player itself, without the
// framework: the player's record layout, its own words left to the player.
struct ForeignRecord {
  HINSTANCE instance;
  int dialogId;
  DLGPROC dialogProc;
  const void* name;
  DWORD hostWords[3];
};
}  // namespace

// One page's item is missing from the tree, so the walk reads the items' names
// for it; a page whose item was found by its id takes no other item then, not
// even another plug-in's item of its own name.
TEST(Tree, WithOnePagesIdMissingAFoundPageTakesNoOtherItemOfItsName) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  ForeignRecord foreign = {GetModuleHandleW(nullptr), 0, nullptr, L"Found", {0, 0, 0}};
  m.host.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&foreign), sim::code::ADD_PAGE);
  const LPARAM foreignParameter = FIRST_PARAMETER;
  int found = m.user.addPlacedPage(m.host.mainWindow, L"Found", Under(PLAYLIST), false);
  int missing = m.user.addPlacedPage(m.host.mainWindow, L"Missing", Under(PLAYLIST), false);
  // The player numbers its pages in its own order: the foreign one first.
  const LPARAM foundParameter = FIRST_PARAMETER + 1 + found, missingParameter = FIRST_PARAMETER + 1 + missing;
  m.host.options.misbehave.prefsLeaveOut = missingParameter;
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  ASSERT_EQ(foundParameter, LPARAM(m.Page(found)->hostWords[1]));
  EXPECT_EQ(PLAYLIST, ParentOf(m.host, foundParameter));
  EXPECT_EQ(GENERAL, ParentOf(m.host, foreignParameter)) << "the other plug-in's item stays";
  EXPECT_EQ(std::vector<LPARAM>{foundParameter}, ChildrenOf(m.host, m.host.TreeItemOfParameter(PLAYLIST)));
  EXPECT_EQ(m.host.TreeItemOfParameter(foundParameter), m.Page(found)->treeItem);
  m.host.ClosePrefs();
  m.host.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&foreign), sim::code::REMOVE_PAGE);
  m.user.removePages(m.host.mainWindow);
}
