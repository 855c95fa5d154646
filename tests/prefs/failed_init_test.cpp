// A module whose init registers its pages and then answers failure: the player
// frees it at once, with no quit. The shared table must not be left pointing
// into unloaded code, whichever module published it: the Preferences then
// still open and show every page. (Wine swallows an access violation in a
// window procedure, so the module is checked to be loaded too.)
#include <string>

#include "modules.h"
#include "slots.h"

using namespace prefs_test;

namespace {

TEST(FailedInit, TheTableReachesOnlyLoadedCode) {
  int run = 0;
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    SCOPED_TRACE(OrderName(order));
    ++run;
    Modules m;
    const std::wstring userPath =
        CopyInto(m.host, sim::BesideProgram(USER_PLUGIN_FILE), L"gen_failing_user" + std::to_wstring(run) + L".dll");
    const std::wstring corvanePath =
        CopyInto(m.host, sim::PluginPath(), L"gen_corvane_beside" + std::to_wstring(run) + L".dll");
    ASSERT_FALSE(userPath.empty());
    ASSERT_FALSE(corvanePath.empty());
    auto startCorvane = [&] { return m.host.Load(corvanePath) && m.host.Init() == 0; };
    auto startFailingUser = [&] {
      if (!m.StartUser(false, userPath)) return false;
      m.user.state->failInit = 1;
      return m.user.plugin->Init() == 1;
    };
    if (order == Order::CorvaneFirst) ASSERT_TRUE(startCorvane());
    ASSERT_TRUE(startFailingUser());
    if (order == Order::UserFirst) ASSERT_TRUE(startCorvane());

    EXPECT_EQ(nullptr, m.user.plugin->module) << "the player freed it";
    EXPECT_NE(nullptr, GetModuleHandleW(userPath.c_str())) << "its code is still reached through the table";
    ASSERT_NE(nullptr, m.Table());
    ASSERT_EQ(1 + USER_PAGE_KINDS, int(m.host.prefsPages.size()));

    ASSERT_NE(nullptr, m.host.OpenPrefs());
    for (int i = 0; i < int(m.host.prefsPages.size()); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(m.host.ShowPrefsPage(i));
      EXPECT_EQ(m.host.prefsPages[size_t(i)].record, m.host.pagesShown.back().creationParameter);
      if (TabCount(m.Page(i)) > 1) {
        HWND tabs = FindWindowExW(m.host.pageDialog, nullptr, WC_TABCONTROLW, nullptr);
        EXPECT_LT(0, int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0))) << "the container made its tabs";
      }
    }
    EXPECT_NE(nullptr, GetModuleHandleW(userPath.c_str()));
    EXPECT_TRUE(m.host.Exit());
  }
}

}  // namespace

namespace {
// Corvane's saved tab set to 1, then Corvane and a user plug-in copied as `name`
// started in `order`: the user's init registers its pages and fails as
// `failInit` says.
void StartWithFailingUser(Modules& m, Order order, int failInit, const std::wstring& name, std::wstring& userPath) {
  WritePrivateProfileStringW(L"Corvane", L"wa_cur_page", L"1", m.host.iniFile.c_str());
  userPath = CopyInto(m.host, sim::BesideProgram(USER_PLUGIN_FILE), name);
  ASSERT_FALSE(userPath.empty());
  auto startFailingUser = [&] {
    if (!m.StartUser(false, userPath)) return false;
    m.user.state->failInit = failInit;
    return m.user.plugin->Init() == 1;
  };
  if (order == Order::CorvaneFirst) ASSERT_TRUE(m.StartCorvane());
  ASSERT_TRUE(startFailingUser());
  if (order == Order::UserFirst) ASSERT_TRUE(m.StartCorvane());
}

// With the Preferences open, Corvane's page (the player's `index`) shows its
// saved tab, and the tab it is left on reaches the file at the teardown.
void OpensOnTheSavedTabAndTellsItAtTheEnd(Modules& m, PageRecord* corvanePage, int index) {
  ASSERT_TRUE(m.host.ShowPrefsPage(index));
  HWND tabs = FindWindowExW(m.host.pageDialog, nullptr, WC_TABCONTROLW, nullptr);
  EXPECT_EQ(1, int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0))) << "Corvane's page opens on its saved tab";
  ASSERT_TRUE(m.host.ClosePrefs());
  corvanePage->tabAndDialogId = (0u << 16) | LOWORD(corvanePage->tabAndDialogId);
  EXPECT_TRUE(m.host.Exit());
  EXPECT_EQ(L"0", m.host.ReadIni(m.host.iniFile, L"Corvane", L"wa_cur_page")) << "told at the teardown";
}
}  // namespace

namespace {
// What the framework asks of a plug-in whose init fails after registering: it
// withdraws its pages first. No other plug-in then loses anything: Corvane's
// page works and its tab is saved at the end of the session.
TEST(FailedInit, AnInitThatWithdrawsItsPagesCostsNoOtherPlugInAnything) {
  int run = 0;
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    SCOPED_TRACE(OrderName(order));
    ++run;
    Modules m;
    std::wstring userPath;
    ASSERT_NO_FATAL_FAILURE(StartWithFailingUser(m, order, FAIL_INIT_WITHDRAWN,
                                                 L"gen_withdrawing_user" + std::to_wstring(run) + L".dll", userPath));

    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, table);
    PageRecord* corvanePage = m.Page(0);
    ASSERT_NE(nullptr, corvanePage);
    EXPECT_EQ(1, CurrentTab(corvanePage)) << "Corvane's saved tab was read";
    if (order == Order::UserFirst) {
      // The failing owner tore its table down: Corvane runs a table of its own,
      // the player has Corvane's page alone, and nothing reaches the freed module.
      EXPECT_EQ(nullptr, GetModuleHandleW(userPath.c_str())) << "the player's FreeLibrary unloaded it";
      EXPECT_EQ(m.host.module, ModuleOf(reinterpret_cast<void*>(table->addPage)));
      EXPECT_EQ(USER_PAGE_KINDS, m.host.CountRequests(sim::code::REMOVE_PAGE));
      ASSERT_EQ(1u, m.host.prefsPages.size());
      EXPECT_EQ(m.host.module, ModuleOf(*ProgramImportSlot("user32.dll", "CreateDialogParamW")));
    } else {
      // A user's pages stay with the owner, which still reaches its loaded code.
      EXPECT_NE(nullptr, GetModuleHandleW(userPath.c_str()));
      EXPECT_EQ(1 + USER_PAGE_KINDS, int(m.host.prefsPages.size()));
    }

    ASSERT_NE(nullptr, m.host.OpenPrefs());
    for (int i = 0; i < int(m.host.prefsPages.size()); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(m.host.ShowPrefsPage(i));
    }
    ASSERT_NO_FATAL_FAILURE(OpensOnTheSavedTabAndTellsItAtTheEnd(m, corvanePage, m.host.FindPrefsPage(corvanePage)));
  }
}
}  // namespace

namespace {
// A plug-in whose init fails after registering takes its own pages back,
// whichever module owns the table: the player keeps none of its records, it is
// unloaded by the player's FreeLibrary, and Corvane's page works on.
TEST(FailedInit, AnInitThatTakesItsPagesBackLeavesNothingBehind) {
  int run = 0;
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    SCOPED_TRACE(OrderName(order));
    ++run;
    Modules m;
    std::wstring userPath;
    ASSERT_NO_FATAL_FAILURE(StartWithFailingUser(m, order, FAIL_INIT_TAKES_PAGES_BACK,
                                                 L"gen_taking_back_user" + std::to_wstring(run) + L".dll", userPath));

    EXPECT_EQ(nullptr, GetModuleHandleW(userPath.c_str())) << "the player's FreeLibrary unloaded it";
    EXPECT_EQ(USER_PAGE_KINDS, m.host.CountRequests(sim::code::REMOVE_PAGE));
    ASSERT_EQ(1u, m.host.prefsPages.size());
    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(m.host.module, ModuleOf(reinterpret_cast<void*>(table->addPage)));
    EXPECT_EQ(m.host.module, ModuleOf(*ProgramImportSlot("user32.dll", "CreateDialogParamW")));
    PageRecord* corvanePage = static_cast<PageRecord*>(const_cast<void*>(m.host.prefsPages[0].record));
    EXPECT_EQ(1, CurrentTab(corvanePage)) << "Corvane's saved tab was read";

    ASSERT_NE(nullptr, m.host.OpenPrefs());
    ASSERT_NO_FATAL_FAILURE(OpensOnTheSavedTabAndTellsItAtTheEnd(m, corvanePage, 0));
  }
}
}  // namespace

namespace {
// The example's init, failing after it registered, takes its page back in
// either place: the player keeps only Corvane's page and unloads the example.
TEST(FailedInit, TheExamplesFailingInitTakesItsPageBack) {
  int run = 0;
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    SCOPED_TRACE(OrderName(order));
    ++run;
    Modules m;
    const std::wstring path = CopyInto(m.host, sim::BesideProgram(L"prefs_refusing_example.dll"),
                                       L"gen_refusing_example" + std::to_wstring(run) + L".dll");
    ASSERT_FALSE(path.empty());
    auto startExample = [&] {
      sim::Plugin* example = m.host.LoadPlugin(path);
      return example && example->Init() == 1;
    };
    if (order == Order::CorvaneFirst) ASSERT_TRUE(m.StartCorvane());
    ASSERT_TRUE(startExample()) << "its init answers failure";
    if (order == Order::UserFirst) ASSERT_TRUE(m.StartCorvane());

    EXPECT_EQ(nullptr, GetModuleHandleW(path.c_str())) << "the player's FreeLibrary unloaded it";
    EXPECT_EQ(1, m.host.CountRequests(sim::code::REMOVE_PAGE));
    ASSERT_EQ(1u, m.host.prefsPages.size());
    ASSERT_NE(nullptr, m.Table());
    EXPECT_EQ(m.host.module, ModuleOf(reinterpret_cast<void*>(m.Table()->addPage)));
    ASSERT_NE(nullptr, m.host.OpenPrefs());
    EXPECT_TRUE(m.host.ShowPrefsPage(0));
    ASSERT_TRUE(m.host.ClosePrefs());
    EXPECT_TRUE(m.host.Exit());
  }
}
}  // namespace
