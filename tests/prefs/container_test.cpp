// Pages as tab containers in the simulated player's Preferences dialog: the tabs,
// the selected tab's child dialog over the tab control's display area, hidden
// entries, re-labelling, and opening a page on a tab.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modules.h"

using namespace prefs_test;

namespace {
// One tab as the control itself reports it. The tests read param as the index of the page's tab
// entry, which differs from the tab's position once an entry before it is hidden.
struct TabSeen {
  std::wstring text;
  LPARAM param;
};

// Asks the control rather than the page record, so the tests see what a user would see, in
// position order. A control without tabs gives an empty list.
std::vector<TabSeen> TabsOf(HWND tabControl) {
  std::vector<TabSeen> tabs;
  int count = int(SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // A fresh zeroed buffer per tab: at most 127 characters and the terminator fit, and push_back
    // copies the text into a wstring before the buffer goes out of scope.
    wchar_t text[128] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(tabControl, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    tabs.push_back({text, item.lParam});
  }
  return tabs;
}

// The position of the selected tab, not its entry index; -1 when the control has no selection.
int Selected(HWND tabControl) { return int(SendMessageW(tabControl, TCM_GETCURSEL, 0, 0)); }

// The child's top left corner in its parent's client area.
POINT OriginIn(HWND child, HWND parent) {
  // GetWindowRect answers in screen coordinates, so the corner has to be converted before it can
  // be compared with positions inside the parent.
  RECT r;
  GetWindowRect(child, &r);
  POINT p = {r.left, r.top};
  ScreenToClient(parent, &p);
  return p;
}

// Where the tab control puts the display area of a child of this size.
POINT DisplayOrigin(HWND tabControl, HWND child) {
  // The client rectangle starts at 0,0. With FALSE, TCM_ADJUSTRECT turns a window rectangle into
  // its display area, so left and top come back as the offset past the border and the tab row.
  // This equals a position on the page as long as the tab control sits at the page's own origin.
  RECT area;
  GetClientRect(child, &area);
  SendMessageW(tabControl, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  return {area.left, area.top};
}

const int IDC_AUTOPLAY = 1001;      // a control of dialog 101
const int IDC_RUN_AT_LOGON = 1008;  // a control of dialog 102

// The creator calls of the language service ("create localised dialog"): template, parent, parameter.
struct CreatorCall {
  UINT_PTR templateId;
  HWND parent;
  LPARAM param;
};
// Filters the host's log of service calls down to dialog creations, oldest first. The check for
// six arguments comes before args[5] is read.
std::vector<CreatorCall> CreatorCalls(const sim::Host& host) {
  std::vector<CreatorCall> calls;
  for (const sim::ServiceCall& c : host.serviceCalls) {
    if (c.object == sim::ServiceKind::Language && c.code == sim::service::CREATE_LOCALISED_DIALOG &&
        c.args.size() == 6) {
      calls.push_back({c.args[2], reinterpret_cast<HWND>(c.args[3]), LPARAM(c.args[5])});
    }
  }
  return calls;
}

// Tests that loop over this run once with Corvane registering first and owning the table, and once
// with the user plug-in in that place.
const Order ORDERS[] = {Order::CorvaneFirst, Order::UserFirst};
}  // namespace

// Follows one tab choice through a whole session: read from the ini file, shown on opening,
// changed by a click, and written back at the quit.
TEST(Container, ThePlugInsPageOpensOnItsSavedTabAndSwitchesChildren) {
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    // Must be written before Start, because the plug-in takes its saved tab from the file while it
    // starts. The value 1 tells a restored tab from simply landing on the first one.
    WritePrivateProfileStringW(L"Corvane", L"wa_cur_page", L"1", m.host.iniFile.c_str());
    ASSERT_TRUE(m.Start(order));
    // Drops the calls made during startup, so that CreatorCalls below counts only the children
    // made by opening the page.
    m.host.serviceCalls.clear();
    m.host.Config();
    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, m.host.pageDialog) << "configuration opened the Preferences at the page";
    EXPECT_EQ(m.host.pageDialog, table->pageDialog);
    HWND tabs = table->tabWindow;
    ASSERT_EQ(m.host.pageDialog, GetParent(tabs));
    wchar_t cls[32];
    GetClassNameW(tabs, cls, 32);
    EXPECT_STREQ(L"SysTabControl32", cls);
    std::vector<TabSeen> seen = TabsOf(tabs);
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(L"Autoplay Options", seen[0].text);
    EXPECT_EQ(L"Extra Options", seen[1].text);
    // Each tab carries its entry index as its parameter; no entry is hidden here, so index and
    // position agree.
    EXPECT_EQ(0, seen[0].param);
    EXPECT_EQ(1, seen[1].param);
    EXPECT_EQ(1, Selected(tabs));

    // Dialog 102, from the language service, over the display area.
    HWND extra = table->tabChild;
    ASSERT_TRUE(IsWindow(extra));
    EXPECT_NE(nullptr, GetDlgItem(extra, IDC_RUN_AT_LOGON));
    EXPECT_EQ(m.host.pageDialog, GetParent(extra));
    // The expected corner is worked out from the child's own size and the tab control's metrics,
    // so no pixel values are fixed in the test.
    POINT origin = OriginIn(extra, m.host.pageDialog), display = DisplayOrigin(tabs, extra);
    EXPECT_EQ(display.x, origin.x);
    EXPECT_EQ(display.y, origin.y);
    EXPECT_GT(origin.y, 0) << "below the tab row";
    EXPECT_TRUE(IsWindowVisible(extra));
    std::vector<CreatorCall> calls = CreatorCalls(m.host);
    // Exactly one call: the page must not build tab 0's child first and then replace it with the
    // saved tab's.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(102u, calls[0].templateId);
    EXPECT_EQ(m.host.pageDialog, calls[0].parent);
    EXPECT_EQ(1, calls[0].param);

    // The first tab: 102 goes, 101 comes with creation parameter 0.
    m.host.serviceCalls.clear();
    sim::ClickTab(tabs, 0);
    // The old handle was kept in extra, so this shows that the previous child was destroyed and
    // not just hidden behind the new one.
    EXPECT_FALSE(IsWindow(extra));
    ASSERT_TRUE(IsWindow(table->tabChild));
    EXPECT_NE(nullptr, GetDlgItem(table->tabChild, IDC_AUTOPLAY));
    calls = CreatorCalls(m.host);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(101u, calls[0].templateId);
    EXPECT_EQ(0, calls[0].param);
    // Page indexes follow the order of registration. Corvane's page is 0 when it starts first;
    // otherwise the user's USER_PAGE_KINDS pages take 0 and up, and Corvane's comes right after
    // them.
    EXPECT_EQ(0, CurrentTab(m.Page(order == Order::CorvaneFirst ? 0 : USER_PAGE_KINDS)));
    m.host.ClosePrefs();
    m.QuitBoth(order);
    // The file held 1 at the start, so 0 can only come from the click, carried by the page's
    // current tab to the teardown.
    EXPECT_EQ(L"0", m.host.ReadIni(m.host.iniFile, L"Corvane", L"wa_cur_page"));
  }
}

// The steps share one session, so each -1 must find the tab left by the step before it.
TEST(Container, OpeningOnATabSelectsItAndMinusOneKeepsTheCurrentOne) {
  Modules m;
  ASSERT_TRUE(m.StartCorvane());
  ASSERT_TRUE(m.StartUser());  // its two-tab page starts on tab 1
  PrefsFramework* table = m.Table();
  int page = m.UserPage(TWO_TABS);
  struct Step {
    int tab;
    int selected;
    int childTemplate;
  } steps[] = {{-1, 1, 212}, {0, 0, 211}, {-1, 0, 211}, {1, 1, 212}};
  // Start on tab 1: -1 keeps 1 (child 212), 0 selects 0 (child 211), -1 now keeps 0, and 1 goes
  // back to 1.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tab);
    // Emptied for each step, so the check for at least one child below proves that this opening
    // made it.
    m.user.state->childCount = 0;
    m.user.openPage(page, m.host.mainWindow, step.tab);
    ASSERT_NE(nullptr, m.host.pageDialog);
    EXPECT_EQ(step.selected, Selected(table->tabWindow));
    EXPECT_EQ(step.selected, CurrentTab(m.Page(page)));
    ASSERT_TRUE(IsWindow(table->tabChild));
    EXPECT_NE(nullptr, GetDlgItem(table->tabChild, step.childTemplate));
    ASSERT_GE(m.user.state->childCount, 1);
    // The last child made is the one on screen. Its creation parameter is the entry index: 212 -
    // 211 = 1 for the second tab.
    EXPECT_EQ(step.childTemplate - 211, m.user.state->children[m.user.state->childCount - 1].initParam);
  }
  m.host.ClosePrefs();
  m.QuitBoth(Order::CorvaneFirst);
}

// Entry 0 is hidden and entry 1 shown, so the only tab is at position 0 but stands for entry 1.
// The child's template must follow the entry, not the position.
TEST(Container, HiddenEntriesGetNoTabAndStillCountForTemplates) {
  Modules m;
  ASSERT_TRUE(m.StartUser());
  m.user.state->savedTabAnswer = 0;
  PrefsFramework* table = m.Table();
  int page = m.UserPage(HIDDEN_FIRST);
  // The high word holds the current tab and the low word the dialog id, so plain 220 means dialog
  // 220 on tab 0.
  m.Page(page)->tabAndDialogId = 220;  // tab 0
  m.user.openPage(page, m.host.mainWindow, -1);
  std::vector<TabSeen> seen = TabsOf(table->tabWindow);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(L"Shown", seen[0].text);
  EXPECT_EQ(1, seen[0].param);
  ASSERT_TRUE(IsWindow(table->tabChild));
  // Child templates follow the page's own id: 220 + 1 + entry 1 = 222. Counting by position would
  // give 221.
  EXPECT_NE(nullptr, GetDlgItem(table->tabChild, 222)) << "the page's template + 2";
  EXPECT_TRUE(m.host.Exit());
}

// An entry with no dialog procedure still gets a tab that can be selected and becomes the current
// one. The previous child must go all the same, or it would stay on screen under the wrong tab.
TEST(Container, AnEntryWithoutProcedureShowsNothing) {
  Modules m;
  ASSERT_TRUE(m.StartUser());
  PrefsFramework* table = m.Table();
  int page = m.UserPage(NO_PROC_SECOND);
  m.user.openPage(page, m.host.mainWindow, 0);
  HWND first = table->tabChild;
  ASSERT_TRUE(IsWindow(first));
  EXPECT_NE(nullptr, GetDlgItem(first, 231));
  sim::ClickTab(table->tabWindow, 1);
  EXPECT_EQ(1, Selected(table->tabWindow));
  EXPECT_EQ(1, CurrentTab(m.Page(page)));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(IsWindow(table->tabChild));
  // Only the tab control is left on the page.
  EXPECT_EQ(nullptr, GetWindow(table->tabWindow, GW_HWNDNEXT));
  EXPECT_TRUE(m.host.Exit());
}

// IDCANCEL sent to the page itself must clear the table's pageDialog, which other calls use to
// tell whether a page is shown.
TEST(Container, CancelEndsThePageDialog) {
  Modules m;
  ASSERT_TRUE(m.StartUser());
  PrefsFramework* table = m.Table();
  m.user.openPage(m.UserPage(TWO_TABS), m.host.mainWindow, -1);
  ASSERT_NE(nullptr, table->pageDialog);
  SendMessageW(table->pageDialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(nullptr, table->pageDialog);
  EXPECT_TRUE(m.host.Exit());
}

// A relabel request names a page, but there is only one tab control. Captions may therefore be
// applied only when the named page is the one shown, matched to the tabs with hidden entries
// skipped.
TEST(Container, RelabellingReachesOnlyTheShownPageInOrder) {
  Modules m;
  ASSERT_TRUE(m.StartCorvane());
  ASSERT_TRUE(m.StartUser());
  PrefsFramework* table = m.Table();
  int hidden = m.UserPage(HIDDEN_FIRST), two = m.UserPage(TWO_TABS);
  m.user.openPage(hidden, m.host.mainWindow, -1);
  HWND tabs = table->tabWindow;

  // The hidden entry is skipped: the one tab takes entry 1's caption.
  m.user.setTabName(hidden, 0, L"Still hidden");
  m.user.setTabName(hidden, 1, L"Renamed");
  m.user.showTabs(hidden, PREFS_TABS_RELABEL);
  ASSERT_EQ(1u, TabsOf(tabs).size());
  EXPECT_EQ(L"Renamed", TabsOf(tabs)[0].text);

  // Another page's captions never land on the page shown.
  m.user.setTabName(two, 0, L"Elsewhere");
  m.user.showTabs(two, PREFS_TABS_RELABEL);
  m.user.showTabs(0, PREFS_TABS_RELABEL);  // the real plug-in's page, not shown
  EXPECT_EQ(L"Renamed", TabsOf(tabs)[0].text);

  // The page on screen relabels both tabs, in order.
  m.user.openPage(two, m.host.mainWindow, -1);
  m.user.setTabName(two, 1, L"Later");
  m.user.showTabs(two, PREFS_TABS_RELABEL);
  std::vector<TabSeen> seen = TabsOf(table->tabWindow);
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(L"Elsewhere", seen[0].text);
  EXPECT_EQ(L"Later", seen[1].text);

  // With no page shown (ended, though its tab control is still there), nothing is relabelled.
  SendMessageW(table->pageDialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_EQ(nullptr, table->pageDialog);
  ASSERT_TRUE(IsWindow(table->tabWindow));
  m.user.setTabName(two, 0, L"Unseen");
  m.user.showTabs(two, PREFS_TABS_RELABEL);
  EXPECT_EQ(L"Elsewhere", TabsOf(table->tabWindow)[0].text);
  m.host.ClosePrefs();
  m.QuitBoth(Order::CorvaneFirst);
}

// The page's dialog procedure is called for dialogs created directly, not through the player.
// Without a matching registered record it must leave the table, the tabs and the window property
// alone.
TEST(Container, APageDialogOfNoRegisteredRecordStaysUnmanaged) {
  Modules m;
  ASSERT_TRUE(m.StartUser());
  PrefsFramework* table = m.Table();
  PageRecord* two = m.Page(m.UserPage(TWO_TABS));
  BYTE stranger[HOST_PAGE_RECORD_BYTES] = {};
  // The copy equals a registered record except for one bit in byte 4, so a near match has to be
  // turned down as well.
  memcpy(stranger, two, sizeof stranger);
  stranger[4] ^= 1;  // another dialog id
  const LPARAM params[] = {0, reinterpret_cast<LPARAM>(stranger)};
  for (LPARAM param : params) {
    SCOPED_TRACE(param ? "a record nobody registered" : "no creation parameter");
    HWND dialog = CreateDialogParamW(two->instance, MAKEINTRESOURCEW(210), m.host.mainWindow, two->dialogProc, param);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(nullptr, table->pageDialog);
    // The dialog's first child is its tab control, which the template creates empty; a managed
    // page would have filled it.
    EXPECT_EQ(0, SendMessageW(GetWindow(dialog, GW_CHILD), TCM_GETITEMCOUNT, 0, 0)) << "no tabs";
    EXPECT_EQ(nullptr, GetPropW(dialog, PREFS_PAGE_PROPERTY));
    DestroyWindow(dialog);
  }
  EXPECT_TRUE(m.host.Exit());
}

// The tab's parameter is used as an entry index, so it has to be checked against the page's entry
// count: 2 is out of range for entries 0 and 1.
TEST(Container, ATabWhoseEntryIsNotThePagesShowsNothing) {
  Modules m;
  ASSERT_TRUE(m.StartUser());
  PrefsFramework* table = m.Table();
  int page = m.UserPage(TWO_TABS);
  m.user.openPage(page, m.host.mainWindow, 0);
  HWND first = table->tabChild;
  ASSERT_TRUE(IsWindow(first));
  // Another module put a tab of its own into this page's tab control.
  TCITEMW item = {};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = const_cast<wchar_t*>(L"Foreign");
  item.lParam = 2;
  SendMessageW(table->tabWindow, TCM_INSERTITEMW, 2, reinterpret_cast<LPARAM>(&item));
  int children = m.user.state->childCount;
  sim::ClickTab(table->tabWindow, 2);
  EXPECT_EQ(2, Selected(table->tabWindow));
  EXPECT_EQ(children, m.user.state->childCount) << "no child made for entry 2 of a two-entry page";
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(m.host.Exit());
}

namespace {
// The tab the owner's teardown told the page's callback, or -1.
LPARAM ToldTab(const UserPluginState* state, int page) {
  for (int i = 0; i < state->notifyCount; ++i) {
    const NotifyCall& c = state->notifyCalls[i];
    if (c.message == PREFS_SAVED_TAB && c.wParam == PREFS_SAVED_TAB_TELL && c.page == page) return c.lParam;
  }
  return -1;
}
}  // namespace

// Opening on a given tab must go straight to it. Showing the current tab first and then switching
// would make two children, the first for nothing.
TEST(Container, OpeningOnATabMakesItsChildOnce) {
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    int page = m.UserPage(TWO_TABS);
    struct Step {
      const char* name;
      // Brings the Preferences into the named state. The steps build on each other: the second
      // finds the page on tab 0 as the first left it, and the third asks for the tab already
      // shown.
      std::function<void()> before;
      int tab;
    } steps[] = {
        {"the Preferences closed", [] {}, 0},
        {"the page shown on another tab", [] {}, 1},
        {"the page shown on that tab", [] {}, 1},
        {"another page shown", [&] { ASSERT_TRUE(m.host.ShowPrefsPage(m.UserPage(NO_PROC_SECOND))); }, 0},
        {"the Preferences closed again", [&] { ASSERT_TRUE(m.host.ClosePrefs()); }, 1},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.before();
      // Counted after before(), since showing another page there may make children of its own.
      int made = m.user.state->childCount;
      m.user.openPage(page, m.host.mainWindow, step.tab);
      ASSERT_NE(nullptr, m.host.pageDialog);
      EXPECT_EQ(step.tab, Selected(m.Table()->tabWindow));
      EXPECT_EQ(step.tab, CurrentTab(m.Page(page)));
      // One child also when the page is already on that tab: opening it again rebuilds the child.
      EXPECT_EQ(1, m.user.state->childCount - made);
      ASSERT_TRUE(IsWindow(m.Table()->tabChild));
      EXPECT_NE(nullptr, GetDlgItem(m.Table()->tabChild, 211 + step.tab));
    }
    m.host.ClosePrefs();
    m.QuitBoth(order);
  }
}

// The tab asked for is a position among the shown tabs. A refused one must neither select anything
// nor reach the stored current tab, which the teardown passes on to the page's callback.
TEST(Container, ATabThatIsNoPositionOnThePageIsRefusedAndNeverStored) {
  // The current tab is stored in 16 bits: 0x10001 cut to its low word is 1, a real tab, so the
  // range check has to come before the cut. HIDDEN_FIRST has two entries but one tab, so position
  // 1 is refused there although entry 1 exists.
  struct Case {
    const char* name;
    UserPage kind;
    int tab;
  } cases[] = {{"below -1", TWO_TABS, -2},
               {"the lowest int", TWO_TABS, INT_MIN},
               {"one past the tabs", TWO_TABS, 2},
               {"past 16 bits, 1 when cut", TWO_TABS, 0x10001},
               {"an entry hidden: one tab only", HIDDEN_FIRST, 1}};
  for (Order order : ORDERS) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(OrderName(order)) + ", " + c.name);
      Modules m;
      ASSERT_TRUE(m.Start(order));
      int page = m.UserPage(c.kind);
      // Once shown, the page's current tab is one of its positions.
      m.user.openPage(page, m.host.mainWindow, -1);
      ASSERT_TRUE(m.host.ClosePrefs());
      const int current = CurrentTab(m.Page(page));
      // Clears the requests of the first opening, so the count of one below belongs to the refused
      // tab alone.
      m.host.ClearLog();
      int made = m.user.state->childCount;
      m.user.openPage(page, m.host.mainWindow, c.tab);
      EXPECT_EQ(1, m.host.CountRequests(sim::code::OPEN_PREFS_AT_PAGE)) << "the page still opens";
      ASSERT_NE(nullptr, m.host.pageDialog);
      EXPECT_EQ(m.Page(page), m.host.pagesShown.back().creationParameter);
      EXPECT_EQ(current, Selected(m.Table()->tabWindow)) << "on the tab it had";
      EXPECT_EQ(current, CurrentTab(m.Page(page)));
      EXPECT_EQ(1, m.user.state->childCount - made);
      m.host.ClosePrefs();
      m.user.state->notifyCount = 0;
      m.QuitBoth(order);
      // The last place a bad value could surface: the tab told at the teardown is still the one
      // from before the refused call.
      EXPECT_EQ(current, ToldTab(m.user.state, page));
    }
  }
}

// Here the bad value is already in the record, so no argument check can catch it. The page has to
// fall back to a tab that exists and store that one.
TEST(Container, ACurrentTabTheTabControlRefusesIsReplacedByTheTabShown) {
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    int page = m.UserPage(TWO_TABS);
    // The page's plug-in may write its current tab itself.
    m.Page(page)->tabAndDialogId = DWORD(MAKELONG(LOWORD(m.Page(page)->tabAndDialogId), 0xFFFE));
    m.user.openPage(page, m.host.mainWindow, -1);
    ASSERT_NE(nullptr, m.host.pageDialog);
    EXPECT_EQ(0, Selected(m.Table()->tabWindow));
    // The record is corrected as well as the display; otherwise 65534 would be told at the
    // teardown.
    EXPECT_EQ(0, CurrentTab(m.Page(page)));
    ASSERT_TRUE(IsWindow(m.Table()->tabChild));
    EXPECT_NE(nullptr, GetDlgItem(m.Table()->tabChild, 211));
    m.host.ClosePrefs();
    m.user.state->notifyCount = 0;
    m.QuitBoth(order);
    EXPECT_EQ(0, ToldTab(m.user.state, page));
  }
}

// Every entry hidden: the page shows no tab at all, and its current tab is 0,
// never the tab control's -1, which the saved-tab exchange would tell as 65535.
TEST(Container, APageWithEveryEntryHiddenKeepsTabZero) {
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    int page = m.UserPage(HIDDEN_FIRST);
    // The page's plug-in hides its one shown entry as well.
    TabEntry* tabs = m.Page(page)->tabs;
    tabs[1].hidden = 1;
    m.user.openPage(page, m.host.mainWindow, -1);
    ASSERT_NE(nullptr, m.host.pageDialog);
    EXPECT_EQ(0, SendMessageW(m.Table()->tabWindow, TCM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(0, CurrentTab(m.Page(page)));
    m.host.ClosePrefs();
    m.user.state->notifyCount = 0;
    m.QuitBoth(order);
    tabs[1].hidden = 0;  // the module's own array, for whoever loads it next
    EXPECT_EQ(0, ToldTab(m.user.state, page));
  }
}
