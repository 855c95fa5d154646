// One framework for every module in the process: the table, the page records,
// the saved-tab exchange and the owner's teardown, through the real plug-in and
// the user plug-in.
#include <algorithm>

#include "modules.h"

using namespace prefs_test;

namespace {
const Order ORDERS[] = {Order::CorvaneFirst, Order::UserFirst};
const int CORVANE_PAGE_COUNT = 1;

BOOL CALLBACK CountTableProperty(HWND, LPWSTR name, HANDLE, ULONG_PTR count) {
  if (!IS_INTRESOURCE(name) && lstrcmpW(name, PREFS_TABLE_PROPERTY) == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}
int TablePropertiesOn(HWND window) {
  int count = 0;
  EnumPropsExW(window, CountTableProperty, ULONG_PTR(&count));
  return count;
}

std::vector<const void*> RecordsAdded(const sim::Host& host) {
  std::vector<const void*> records;
  for (const sim::Request& r : host.log) {
    if (r.message == WM_USER && (r.lParam == sim::code::ADD_PAGE || r.lParam == sim::code::ADD_PAGE_NARROW)) {
      records.push_back((const void*)r.wParam);
    }
  }
  return records;
}
}  // namespace

TEST(SharedTable, EveryModuleRegistersIntoTheFirstModulesTable) {
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(CORVANE_PAGE_COUNT + USER_PAGE_KINDS, table->pageCount);

    // The owner's routines are in the table; the other module added its pages through them.
    HMODULE owner = order == Order::CorvaneFirst ? m.host.module : m.user.plugin->module;
    EXPECT_EQ(owner, ModuleOf(reinterpret_cast<void*>(table->addPage)));
    EXPECT_EQ(owner, ModuleOf(reinterpret_cast<void*>(table->openPage)));
    EXPECT_EQ(owner, ModuleOf(reinterpret_cast<void*>(table->removePages)));
    EXPECT_EQ(owner, ModuleOf(reinterpret_cast<void*>(table->dialogHook)));
    EXPECT_EQ(nullptr, ModuleOf(table)) << "the table lives in the local heap, not in a module";

    // Indexes run on from one module to the next, in the order of registration.
    int firstUser = order == Order::CorvaneFirst ? CORVANE_PAGE_COUNT : 0;
    for (int n = 0; n < USER_PAGE_KINDS; ++n) EXPECT_EQ(firstUser + n, m.UserPage(UserPage(n)));
    // Every page reached the player once, as the record the table holds.
    std::vector<const void*> added = RecordsAdded(m.host);
    ASSERT_EQ(size_t(table->pageCount), added.size());
    for (int i = 0; i < table->pageCount; ++i) EXPECT_EQ(table->pages[i], added[i]);
    // One property: the second module published nothing of its own.
    EXPECT_EQ(1, TablePropertiesOn(GetWindow(m.host.mainWindow, GW_CHILD)));
    m.QuitBoth(order);
  }
}

TEST(SavedTab, OnlyPagesWithSeveralTabsAreAskedAndTold) {
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    // Asked at registration: its answer becomes the two-tab page's current tab.
    ASSERT_TRUE(m.StartUser(false));
    m.user.state->savedTabAnswer = 1;
    ASSERT_TRUE(order == Order::CorvaneFirst ? m.StartCorvane() : ::testing::AssertionSuccess());
    ASSERT_EQ(0, m.user.plugin->Init());
    if (order == Order::UserFirst) ASSERT_TRUE(m.StartCorvane());

    const UserPluginState& s = *m.user.state;
    std::vector<NotifyCall> asked(s.notifyCalls, s.notifyCalls + s.notifyCount);
    // One question for each page of two tabs, none for the page of one tab.
    const UserPage multi[] = {TWO_TABS, HIDDEN_FIRST, NO_PROC_SECOND};
    ASSERT_EQ(3u, asked.size());
    for (size_t k = 0; k < 3; ++k) {
      int index = m.UserPage(multi[k]);
      EXPECT_EQ(nullptr, asked[k].window);
      EXPECT_EQ(PREFS_SAVED_TAB, asked[k].message);
      EXPECT_EQ(PREFS_SAVED_TAB_ASK, asked[k].wParam);
      EXPECT_NE(0, asked[k].lParam) << "the address of the integer to fill";
      EXPECT_EQ(index + 1, asked[k].page) << "the page count once the page is added";
      EXPECT_EQ(1, CurrentTab(m.Page(index)));
    }
    PageRecord* one = m.Page(m.UserPage(ONE_TAB));
    EXPECT_EQ(0, CurrentTab(one));
    // The single tab's own procedure: no container for one tab.
    EXPECT_NE(m.Page(m.UserPage(TWO_TABS))->dialogProc, one->dialogProc);
    EXPECT_EQ(m.user.plugin->module, ModuleOf(reinterpret_cast<void*>(one->dialogProc)));

    // Told at the owner's teardown, after the player has removed the page.
    m.user.state->notifyCount = 0;
    m.Page(m.UserPage(TWO_TABS))->tabAndDialogId = (0u << 16) | 210;
    size_t logBefore = m.host.log.size();
    m.QuitBoth(order);
    std::vector<NotifyCall> told(s.notifyCalls, s.notifyCalls + s.notifyCount);
    ASSERT_EQ(3u, told.size());
    const int tabs[] = {0, 1, 1};
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(PREFS_SAVED_TAB, told[k].message);
      EXPECT_EQ(PREFS_SAVED_TAB_TELL, told[k].wParam);
      EXPECT_EQ(tabs[k], told[k].lParam);
      EXPECT_EQ(m.UserPage(multi[k]), told[k].page);
    }
    EXPECT_EQ(CORVANE_PAGE_COUNT + USER_PAGE_KINDS, m.host.CountRequests(sim::code::REMOVE_PAGE));
    EXPECT_LT(logBefore, m.host.log.size());
  }
}

TEST(Teardown, OnlyTheOwnerRemovesAndItRemovesEverything) {
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, table);
    std::vector<const void*> records(table->pages, table->pages + table->pageCount);
    // Every block the framework holds: the table, the array, the records, the captions.
    std::vector<const void*> blocks = {table, table->pages};
    for (int i = 0; i < table->pageCount; ++i) {
      const PageRecord* page = table->pages[i];
      blocks.push_back(page);
      for (int e = 0; e < TabCount(page); ++e) {
        if (page->tabs[e].name) blocks.push_back(page->tabs[e].name);
      }
    }
    EXPECT_EQ(2u + records.size() + 2 + 1 + 2 + 2 + 2, blocks.size()) << "every tab has its caption";

    // The owner's teardown removes every page of every module, in order, and the table.
    bool userOwns = order == Order::UserFirst;
    HWND holder = GetWindow(m.host.mainWindow, GW_CHILD);
    m.host.ClearLog();
    if (userOwns) m.user.plugin->QuitAlone();
    else m.host.QuitAlone();
    std::vector<sim::Request> removed = m.host.Requests(sim::code::REMOVE_PAGE);
    ASSERT_EQ(records.size(), removed.size());
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], (const void*)removed[i].wParam);
    EXPECT_EQ(nullptr, GetPropW(holder, PREFS_TABLE_PROPERTY));
    // With the real plug-in as owner nothing allocates during the teardown once
    // the first block is freed (its own callback, which writes the settings
    // file, comes first), so no freed block can have been handed out again.
    if (!userOwns) {
      std::vector<const void*> busy = BusyHeapBlocks();
      for (const void* block : blocks) {
        EXPECT_EQ(busy.end(), std::find(busy.begin(), busy.end(), block)) << "still allocated: " << block;
      }
    }
    // The other module quits after the teardown and leaves its copy unloadable.
    if (!userOwns) m.user.plugin->QuitAlone();
    else m.host.QuitAlone();
    std::wstring userPath = m.user.plugin->path;
    m.user.plugin->Unload();
    EXPECT_EQ(nullptr, GetModuleHandleW(userPath.c_str())) << "a user without pages in a live table unloads";
  }
}

TEST(Teardown, LeavesTheLocalHeapAsItFoundIt) {
  // The user plug-in alone: its callbacks allocate nothing of their own.
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  size_t before = BusyHeapBlocks().size();
  ASSERT_EQ(0, m.user.plugin->Init());
  EXPECT_LT(before, BusyHeapBlocks().size());
  m.user.plugin->QuitAlone();
  EXPECT_EQ(before, BusyHeapBlocks().size());
}

TEST(Teardown, WritesThePlugInsTabAndNothingAfterUninstall) {
  for (bool uninstalled : {false, true}) {
    SCOPED_TRACE(uninstalled ? "after uninstall, Yes" : "ordinary quit");
    Modules m;
    WritePrivateProfileStringW(L"Corvane", L"wa_cur_page", L"1", m.host.iniFile.c_str());
    ASSERT_TRUE(m.StartCorvane());
    EXPECT_EQ(1, CurrentTab(m.Page(0))) << "read at registration";
    m.Page(0)->tabAndDialogId = (0u << 16) | 100;
    if (uninstalled) {
      m.host.boxAnswer = IDYES;
      m.host.Uninstall(m.host.mainWindow);
    }
    m.host.QuitAlone();
    EXPECT_EQ(uninstalled ? L"<missing>" : L"0", m.host.ReadIni(m.host.iniFile, L"Corvane", L"wa_cur_page"));
  }
}

TEST(Teardown, DestroysTheShownPageWhenThePlayerOnlyDeletesItsItem) {
  for (Order order : ORDERS) {
    SCOPED_TRACE(OrderName(order));
    sim::HostOptions options;
    options.misbehave.prefsRemoveKeepsPage = true;
    Modules m(options);
    ASSERT_TRUE(m.Start(order));
    m.user.openPage(m.UserPage(TWO_TABS), m.host.mainWindow, 1);
    PrefsFramework* table = m.Table();
    HWND page = table->pageDialog;
    HWND child = table->tabChild;
    ASSERT_TRUE(IsWindow(page));
    ASSERT_TRUE(IsWindow(child));
    if (order == Order::UserFirst) m.user.plugin->QuitAlone();
    else m.host.QuitAlone();
    // Its procedure is the owner's, which may be unloaded next.
    EXPECT_FALSE(IsWindow(page));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(IsWindow(m.host.prefsDialog)) << "the player's dialog stays open";
    if (order == Order::UserFirst) m.host.QuitAlone();
    else m.user.plugin->QuitAlone();
  }
}
