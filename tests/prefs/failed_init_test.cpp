// A module whose init registers its pages and then answers failure: the player
// frees it at once, with no quit. The shared table must not be left pointing
// into unloaded code, whichever module published it: the Preferences then
// still open and show every page. (Wine swallows an access violation in a
// window procedure, so the module is checked to be loaded too.)
#include <string>

#include "modules.h"

using namespace prefs_test;

namespace {

// Copies under names of their own: a module that keeps itself loaded stays for
// the rest of the process.
std::wstring CopyInto(const sim::Host& host, const std::wstring& from, const std::wstring& name) {
  std::wstring path = host.iniDirectory + L"\\" + name;
  return CopyFileW(from.c_str(), path.c_str(), FALSE) ? path : std::wstring();
}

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
