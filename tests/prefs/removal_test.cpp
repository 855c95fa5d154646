// Pages leaving the player: the teardown whatever window it is given, the
// teardown and a module's taking back of its own pages asked for from inside
// the saved-tab exchange, a module taking its own pages back while the other's
// stay, and a tab array registered twice.
#include <algorithm>
#include <vector>

#include "modules.h"

using namespace prefs_test;

namespace {

const Order ORDERS[] = {Order::CorvaneFirst, Order::UserFirst};
const int CORVANE_PAGE_COUNT = 1;

// The records of the player's requests of `code`, sorted.
std::vector<WPARAM> RecordsOf(const sim::Host& host, std::initializer_list<int> codes) {
  std::vector<WPARAM> records;
  for (int code : codes) {
    for (const sim::Request& r : host.Requests(code)) records.push_back(r.wParam);
  }
  std::sort(records.begin(), records.end());
  return records;
}

std::vector<WPARAM> AddedRecords(const sim::Host& host) {
  return RecordsOf(host, {sim::code::ADD_PAGE, sim::code::ADD_PAGE_NARROW});
}

// How often each of the user's pages was told its tab.
int TimesTold(const UserPluginState& s, int page) {
  int told = 0;
  for (int k = 0; k < s.notifyCount; ++k) {
    const NotifyCall& c = s.notifyCalls[k];
    if (c.message == PREFS_SAVED_TAB && c.wParam == PREFS_SAVED_TAB_TELL && c.page == page) ++told;
  }
  return told;
}

TEST(Teardown, TellsThePlayerThroughTheWindowItRegisteredWithWhateverItIsGiven) {
  struct Case {
    const char* name;
    bool playlist;  // another window of the player's instead of none
  };
  for (const Case c : {Case{"no window", false}, Case{"another window", true}}) {
    for (Order order : ORDERS) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(OrderName(order));
      Modules m;
      ASSERT_TRUE(m.Start(order));
      std::vector<WPARAM> added = AddedRecords(m.host);
      ASSERT_EQ(size_t(CORVANE_PAGE_COUNT + USER_PAGE_KINDS), added.size());
      m.user.removePages(c.playlist ? m.host.playlistWindow : nullptr);
      if (order == Order::UserFirst) {
        // The owner's teardown: the player lets go of every record it frees.
        EXPECT_EQ(added, RecordsOf(m.host, {sim::code::REMOVE_PAGE}));
        EXPECT_TRUE(m.host.prefsPages.empty());
        EXPECT_EQ(nullptr, m.Table());
      } else {
        EXPECT_EQ(0, m.host.CountRequests(sim::code::REMOVE_PAGE)) << "a user removes nothing";
        EXPECT_EQ(added.size(), m.host.prefsPages.size());
      }
      m.QuitBoth(order);
      EXPECT_EQ(added, RecordsOf(m.host, {sim::code::REMOVE_PAGE})) << "each page removed once";
    }
  }
}

TEST(SavedTabExchange, ATeardownOrRemovalAskedFromItRemovesEachPageOnce) {
  struct Case {
    const char* name;
    int calls;
  };
  const Case cases[] = {{"the teardown when asked", TEARDOWN_WHEN_ASKED},
                        {"the teardown when told", TEARDOWN_WHEN_TOLD},
                        {"its own pages back when told", OWN_BACK_WHEN_TOLD}};
  const UserPage multi[] = {TWO_TABS, HIDDEN_FIRST, NO_PROC_SECOND};
  for (const Case& c : cases) {
    for (Order order : ORDERS) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(OrderName(order));
      Modules m;
      if (order == Order::CorvaneFirst) ASSERT_TRUE(m.StartCorvane());
      ASSERT_TRUE(m.StartUser(false));
      m.user.state->exchangeCalls = c.calls;
      ASSERT_EQ(0, m.user.plugin->Init());
      if (order == Order::UserFirst) ASSERT_TRUE(m.StartCorvane());

      // Every registration went through: nothing was torn down while a page was made.
      for (int kind = 0; kind < USER_PAGE_KINDS; ++kind) {
        EXPECT_NE(nullptr, m.Page(m.UserPage(UserPage(kind)))) << kind;
      }
      std::vector<WPARAM> added = AddedRecords(m.host);
      ASSERT_EQ(size_t(CORVANE_PAGE_COUNT + USER_PAGE_KINDS), added.size());
      EXPECT_EQ(0, m.host.CountRequests(sim::code::REMOVE_PAGE));
      ASSERT_NE(nullptr, m.host.OpenPrefs());
      for (int i = 0; i < int(m.host.prefsPages.size()); ++i) EXPECT_TRUE(m.host.ShowPrefsPage(i)) << i;
      ASSERT_TRUE(m.host.ClosePrefs());

      m.user.state->notifyCount = 0;
      m.QuitBoth(order);
      EXPECT_EQ(added, RecordsOf(m.host, {sim::code::REMOVE_PAGE})) << "each page removed once";
      EXPECT_TRUE(m.host.prefsPages.empty());
      EXPECT_EQ(nullptr, m.Table());
      for (UserPage kind : multi) EXPECT_EQ(1, TimesTold(*m.user.state, m.UserPage(kind))) << kind;
    }
  }
}

TEST(OwnPages, AModuleTakesBackItsOwnPagesAndTheOthersStay) {
  const UserPage multi[] = {TWO_TABS, HIDDEN_FIRST, NO_PROC_SECOND};
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    WritePrivateProfileStringW(L"Corvane", L"wa_cur_page", L"1", m.host.iniFile.c_str());
    ASSERT_TRUE(m.Start(order));
    PageRecord* corvanePage = m.Page(order == Order::CorvaneFirst ? 0 : USER_PAGE_KINDS);
    ASSERT_NE(nullptr, corvanePage);
    std::vector<WPARAM> userRecords;
    for (int kind = 0; kind < USER_PAGE_KINDS; ++kind) {
      userRecords.push_back(reinterpret_cast<WPARAM>(m.Page(m.UserPage(UserPage(kind)))));
    }
    std::sort(userRecords.begin(), userRecords.end());

    // The user's page of two tabs on screen when its module takes its pages back.
    ASSERT_NE(nullptr, m.host.OpenPrefs());
    ASSERT_TRUE(m.host.ShowPrefsPage(m.host.FindPrefsPage(m.Page(m.UserPage(TWO_TABS)))));
    HWND shown = m.host.pageDialog;
    m.user.state->notifyCount = 0;
    m.user.removeOwnPages();

    EXPECT_FALSE(IsWindow(shown)) << "its page dialog went first";
    EXPECT_EQ(userRecords, RecordsOf(m.host, {sim::code::REMOVE_PAGE}));
    ASSERT_EQ(1u, m.host.prefsPages.size());
    EXPECT_EQ(corvanePage, m.host.prefsPages[0].record);
    for (UserPage kind : multi) EXPECT_EQ(1, TimesTold(*m.user.state, m.UserPage(kind))) << kind;
    // The table stays, with the user's slots empty and Corvane's page where it was.
    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(CORVANE_PAGE_COUNT + USER_PAGE_KINDS, table->pageCount);
    for (int kind = 0; kind < USER_PAGE_KINDS; ++kind) EXPECT_EQ(nullptr, m.Page(m.UserPage(UserPage(kind))));
    EXPECT_EQ(-1, m.host.FindPrefsPage(m.Page(m.UserPage(TWO_TABS))));

    // Taking back again finds nothing; Corvane's page works on, in the dialog
    // still open and in the next one, and is told its tab at the teardown.
    m.user.removeOwnPages();
    EXPECT_EQ(int(USER_PAGE_KINDS), m.host.CountRequests(sim::code::REMOVE_PAGE));
    ASSERT_TRUE(m.host.ShowPrefsPage(0));
    HWND tabs = FindWindowExW(m.host.pageDialog, nullptr, WC_TABCONTROLW, nullptr);
    EXPECT_EQ(1, int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0))) << "Corvane's page on its saved tab";
    ASSERT_TRUE(m.host.ClosePrefs());
    ASSERT_NE(nullptr, m.host.OpenPrefs());
    ASSERT_TRUE(m.host.ShowPrefsPage(0));
    ASSERT_TRUE(m.host.ClosePrefs());
    corvanePage->tabAndDialogId = (0u << 16) | LOWORD(corvanePage->tabAndDialogId);
    m.QuitBoth(order);
    EXPECT_EQ(L"0", m.host.ReadIni(m.host.iniFile, L"Corvane", L"wa_cur_page")) << "told at the teardown";
    EXPECT_EQ(size_t(CORVANE_PAGE_COUNT + USER_PAGE_KINDS), RecordsOf(m.host, {sim::code::REMOVE_PAGE}).size());
  }
}

TEST(Registration, ATabArrayAlreadyAPagesIsRefused) {
  struct Case {
    const char* name;
    UserPage kind;
    int first;
    int count;
  };
  const Case cases[] = {{"the same array", TWO_TABS, 0, 2},
                        {"its first entry alone", TWO_TABS, 0, 1},
                        {"its second entry alone", HIDDEN_FIRST, 1, 1}};
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, table);
    const int pagesBefore = table->pageCount;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(-1, m.user.addPageOver(m.host.mainWindow, c.kind, c.first, c.count));
    }
    EXPECT_EQ(pagesBefore, table->pageCount);
    EXPECT_EQ(size_t(pagesBefore), m.host.prefsPages.size());
    // An array of its own is still welcome.
    EXPECT_EQ(pagesBefore, m.user.addPage(m.host.mainWindow, 210, L"User: tabs of its own", 2, false));
    m.QuitBoth(order);
  }
}

}  // namespace
