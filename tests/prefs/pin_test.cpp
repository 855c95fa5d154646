// A user plug-in whose pages are in the real plug-in's table when it quits stays
// loaded: the owner's later teardown calls its callbacks and reads its tab
// arrays. The module stays for the rest of the process, so this program holds
// one test.
#include "modules.h"

using namespace prefs_test;

TEST(UserModule, WithPagesInALiveTableStaysLoadedForTheOwnersTeardown) {
  Modules m;
  ASSERT_TRUE(m.StartCorvane());
  ASSERT_TRUE(m.StartUser());
  PrefsFramework* table = m.Table();
  const int pages = table->pageCount;
  UserPluginState* state = m.user.state;
  std::wstring userPath = m.user.plugin->path;

  // The user's teardown removes nothing: its pages go with the owner's.
  m.host.ClearLog();
  m.user.plugin->QuitAlone();
  EXPECT_EQ(0, m.host.CountRequests(sim::code::REMOVE_PAGE));
  EXPECT_EQ(table, m.Table());
  EXPECT_EQ(pages, table->pageCount);

  // The player frees it before the owner's quit: it stays.
  m.user.plugin->Unload();
  EXPECT_NE(nullptr, GetModuleHandleW(userPath.c_str()));

  state->notifyCount = 0;
  m.host.QuitAlone();
  EXPECT_EQ(pages, m.host.CountRequests(sim::code::REMOVE_PAGE));
  EXPECT_EQ(3, state->notifyCount) << "the owner told the user's three multi-tab pages their tab";
  EXPECT_EQ(nullptr, m.Table());
}
