// What the framework's guide and header promise an author where no other test
// looks: a placement under another page's item by its parameter, tab positions
// against entry numbers once an entry is hidden, and the fields of its records a
// page's module may write after registering.
#include <string>
#include <vector>

#include "modules.h"

using namespace prefs_test;

namespace {
// The player puts pages last under General Preferences: of its own items only
// those before them there can be a parameter placement's parent.
const LPARAM PLAYBACK = 42;
const int FIRST_PARAMETER = 60;  // the player's parameter of the first page registered

int Under(LPARAM parameter) { return -int(parameter * 256); }

LPARAM ParentOf(const sim::Host& host, LPARAM parameter) {
  std::vector<sim::PrefsTreeItem> items = host.PrefsTreeItems();
  for (const sim::PrefsTreeItem& item : items) {
    if (item.parameter != parameter) continue;
    for (const sim::PrefsTreeItem& other : items) {
      if (other.item == item.parent) return other.parameter;
    }
    return -1;
  }
  return -2;
}

std::vector<std::wstring> TabTexts(HWND tabs) {
  std::vector<std::wstring> texts;
  int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    texts.push_back(text);
  }
  return texts;
}

int CallsFor(const UserPluginState& s, int page, int message) {
  int n = 0;
  for (int i = 0; i < s.notifyCount; ++i) n += s.notifyCalls[i].page == page && s.notifyCalls[i].message == message;
  return n;
}
}  // namespace

TEST(Guide, AnItemOfAnotherPageCountsAsThePlayersItemByItsParameter) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  int first = m.user.addPlacedPage(m.host.mainWindow, L"First page", -1, false);
  int second = m.user.addPlacedPage(m.host.mainWindow, L"Second page", Under(FIRST_PARAMETER + first), false);
  ASSERT_NE(nullptr, m.host.OpenPrefs());
  EXPECT_EQ(FIRST_PARAMETER + first, ParentOf(m.host, FIRST_PARAMETER + second));
  EXPECT_EQ(FIRST_PARAMETER + first, LOWORD(m.Page(first)->tabCountAndItemParam)) << "the parameter, as found";
  m.host.ClosePrefs();
  m.user.removePages(m.host.mainWindow);  // the owner's teardown: no init ran, so no quit comes
}

TEST(Guide, TabPositionsAndEntryNumbersDifferOnceAnEntryIsHidden) {
  Modules m;
  ASSERT_TRUE(m.StartUser());
  PrefsFramework* table = m.Table();
  int page = m.UserPage(HIDDEN_FIRST);  // entry 0 hidden, entry 1 "Shown"
  // OpenPrefsPage's tab is a position: 0 is the first tab shown, entry 1.
  m.user.state->childCount = 0;
  m.user.openPage(page, m.host.mainWindow, 0);
  ASSERT_NE(nullptr, m.host.pageDialog);
  EXPECT_EQ(std::vector<std::wstring>{L"Shown"}, TabTexts(table->tabWindow));
  EXPECT_EQ(0, CurrentTab(m.Page(page)));
  ASSERT_GE(m.user.state->childCount, 1);
  const ChildSeen& child = m.user.state->children[m.user.state->childCount - 1];
  EXPECT_EQ(1, child.initParam) << "the child's creation parameter is the entry number";
  EXPECT_EQ(222, child.templateId) << "page template + entry + 1";
  // SetPrefsTabName takes an entry number: entry 1 is the tab shown.
  m.user.setTabName(page, 1, L"Renamed");
  m.user.setTabName(page, 0, L"Still hidden");
  m.user.showTabs(page, PREFS_TABS_RELABEL);
  EXPECT_EQ(std::vector<std::wstring>{L"Renamed"}, TabTexts(table->tabWindow));
  m.host.ClosePrefs();
  // The saved tab told at the teardown is the position too.
  m.user.state->notifyCount = 0;
  m.host.Exit();  // the player's exit: the teardown is the user's quit, the only module
  const UserPluginState& s = *m.user.state;
  bool told = false;
  for (int i = 0; i < s.notifyCount; ++i) {
    const NotifyCall& call = s.notifyCalls[i];
    if (call.page != page || call.message != PREFS_SAVED_TAB) continue;
    told = true;
    EXPECT_EQ(0, call.lParam);
  }
  EXPECT_TRUE(told);
}

TEST(Guide, APageModuleMayWriteItsCallbacksPlacementCurrentTabAndHiddenEntries) {
  Modules m;
  ASSERT_TRUE(m.StartUser());
  int page = m.UserPage(TWO_TABS);  // started on tab 1
  PageRecord* record = m.Page(page);
  record->notifyCallback = nullptr;  // none at all is allowed
  record->placement = Under(PLAYBACK);
  record->tabAndDialogId = DWORD(MAKELONG(LOWORD(record->tabAndDialogId), 0));
  record->tabs[1].hidden = 1;
  m.user.state->notifyCount = 0;
  m.user.openPage(page, m.host.mainWindow, -1);
  ASSERT_NE(nullptr, m.host.pageDialog);
  PrefsFramework* table = m.Table();
  EXPECT_EQ(PLAYBACK, ParentOf(m.host, LOWORD(record->tabCountAndItemParam)));
  EXPECT_EQ(std::vector<std::wstring>{L"First"}, TabTexts(table->tabWindow));
  EXPECT_EQ(0, int(SendMessageW(table->tabWindow, TCM_GETCURSEL, 0, 0)));
  EXPECT_EQ(0, CallsFor(*m.user.state, page, WM_INITDIALOG));
  EXPECT_EQ(1, CallsFor(*m.user.state, m.UserPage(ONE_TAB), WM_INITDIALOG)) << "the other pages still hear";
  m.host.ClosePrefs();
  m.user.state->notifyCount = 0;
  m.host.Exit();  // the player's exit: the teardown is the user's quit, the only module
  EXPECT_EQ(0, CallsFor(*m.user.state, page, PREFS_SAVED_TAB));
  EXPECT_EQ(1, CallsFor(*m.user.state, m.UserPage(HIDDEN_FIRST), PREFS_SAVED_TAB));
}

namespace {
// What the shown tab's child dialog saw of its own WM_DESTROY: whether the
// page's notify callback had heard the Preferences dialog's WM_DESTROY by then.
struct ChildEnd {
  WNDPROC previous;
  const UserPluginState* state;
  int page;
  bool destroyed;
  bool dialogDestroyTold;
};
ChildEnd childEnd;

LRESULT CALLBACK WatchChildEnd(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    childEnd.destroyed = true;
    childEnd.dialogDestroyTold = CallsFor(*childEnd.state, childEnd.page, WM_DESTROY) > 0;
  }
  return CallWindowProcW(childEnd.previous, window, message, wParam, lParam);
}

int TreeDeletions(const UserPluginState& s, int page) {
  int n = 0;
  for (int i = 0; i < s.notifyCount; ++i) {
    const NotifyCall& call = s.notifyCalls[i];
    n += call.page == page && call.message == WM_NOTIFY && call.notifyCode == UINT(TVN_DELETEITEMW);
  }
  return n;
}
}  // namespace

// The order the header promises at close: the Preferences dialog's WM_DESTROY
// reaches the notify callbacks first, the shown tab's child dialog its own after.
TEST(Guide, AtCloseTheDialogsDestroyReachesTheCallbacksBeforeTheShownTabsOwn) {
  Modules m;
  ASSERT_TRUE(m.StartUser());
  int page = m.UserPage(TWO_TABS);
  m.user.openPage(page, m.host.mainWindow, -1);
  ASSERT_NE(nullptr, m.host.pageDialog);
  HWND child = m.Table()->tabChild;
  ASSERT_TRUE(IsWindow(child));
  childEnd = {};
  childEnd.state = m.user.state;
  childEnd.page = page;
  m.user.state->notifyCount = 0;
  childEnd.previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchChildEnd)));
  m.host.ClosePrefs();
  EXPECT_TRUE(childEnd.destroyed);
  EXPECT_TRUE(childEnd.dialogDestroyTold) << "the callback heard the dialog's WM_DESTROY before the tab's own";
  m.host.Exit();
}

// The framework's own move of a page's item deletes the player's item: the
// notify callbacks hear TVN_DELETEITEMW for it, as the header says.
TEST(Guide, TheFrameworksOwnMoveOfAnItemReachesTheCallbacksAsADeletion) {
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "placed under Playback" : "left where the player put it");
    Modules m;
    ASSERT_TRUE(m.StartUser(false));
    int page = m.user.addPlacedPage(m.host.mainWindow, L"Placed page", moved ? Under(PLAYBACK) : -1, false);
    ASSERT_GE(page, 0);
    m.user.state->notifyCount = 0;
    ASSERT_NE(nullptr, m.host.OpenPrefs());
    int deletions = TreeDeletions(*m.user.state, page);
    if (moved) EXPECT_GE(deletions, 1);
    else EXPECT_EQ(0, deletions);
    m.host.ClosePrefs();
    m.user.removePages(m.host.mainWindow);
  }
}
