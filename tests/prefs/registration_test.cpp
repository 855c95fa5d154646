// Registration's answers to what other modules and the player hand it: bad
// arguments, no window to publish on, long names, old players, and a table
// pointer that outlived the owner's teardown.
#include <cstring>
#include <string>

#include "modules.h"

using namespace prefs_test;

namespace {
struct RefusedCase {
  const char* name;
  int tabCount;
  bool nullTabs;
};
const RefusedCase REFUSED[] = {
    {"no tabs", 0, false}, {"a negative count", -1, false}, {"past 0x7FFF", 0x8000, false},
    {"the lowest int", INT_MIN, false}, {"a null tab array", 2, true},
};
}  // namespace

TEST(Registration, RefusesOtherModulesBadArgumentsAndMakesNoTable) {
  for (const RefusedCase& c : REFUSED) {
    SCOPED_TRACE(c.name);
    Modules m;
    ASSERT_TRUE(m.StartUser(false));
    EXPECT_EQ(-1, m.user.addPage(m.host.mainWindow, 210, L"Refused", c.tabCount, c.nullTabs));
    EXPECT_EQ(nullptr, m.Table()) << "the first module's refused page publishes nothing";
    // Refused by the owner too, when it comes from a user.
    ASSERT_TRUE(m.StartCorvane());
    EXPECT_EQ(-1, m.user.addPage(m.host.mainWindow, 210, L"Refused", c.tabCount, c.nullTabs));
    EXPECT_EQ(1, m.Table()->pageCount);
    EXPECT_EQ(1, m.host.CountRequests(sim::code::ADD_PAGE));
    m.host.QuitAlone();
  }
}

TEST(Registration, WithoutAWindowToPublishOnThereIsNoTable) {
  struct Case {
    const char* name;
    bool destroyChild;
    bool destroyMain;
  } cases[] = {{"the main window has no child", true, false}, {"the main window is gone", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Modules m;
    ASSERT_TRUE(m.StartUser(false));
    if (c.destroyChild) DestroyWindow(m.host.childWindow);
    if (c.destroyMain) DestroyWindow(m.host.mainWindow);
    m.host.ClearLog();
    EXPECT_EQ(-1, m.user.addPage(m.host.mainWindow, 210, L"Nowhere", 2, false));
    // Every routine given that index then does nothing.
    m.user.openPage(-1, m.host.mainWindow, 1);
    m.user.openPage(0, m.host.mainWindow, 1);
    m.user.setTabName(0, 0, L"Nothing");
    m.user.showTabs(0, PREFS_TABS_RELABEL);
    m.user.removePages(m.host.mainWindow);
    EXPECT_EQ(0, m.host.CountRequests(sim::code::ADD_PAGE));
    EXPECT_EQ(0, m.host.CountRequests(sim::code::OPEN_PREFS_AT_PAGE));
    EXPECT_EQ(0, m.host.CountRequests(sim::code::REMOVE_PAGE));
  }
}

TEST(Registration, NamesAreCutToTheRecordAndLeftEmptyWhenNull) {
  Modules m;
  ASSERT_TRUE(m.StartUser(false));
  std::wstring longName(200, L'n');
  longName[94] = L'x';
  int index = m.user.addPage(m.host.mainWindow, 210, longName.c_str(), 2, false);
  ASSERT_EQ(0, index);
  EXPECT_EQ(longName.substr(0, 95), WideName(m.Page(index)));
  // The place word (the first player word) stays 0; the player marked the
  // record as one with a UTF-16 name in its third.
  EXPECT_EQ(0u, m.Page(index)->hostWords[0]);
  EXPECT_EQ(1u, m.Page(index)->hostWords[2]);
  EXPECT_EQ(m.Page(index)->nameBuffer, m.Page(index)->name);

  // A surrogate pair that would be split by the cut is left out whole.
  std::wstring pair(94, L'p');
  pair += L"\xD83D\xDE00tail";
  int cutPair = m.user.addPage(m.host.mainWindow, 210, pair.c_str(), 2, false);
  EXPECT_EQ(pair.substr(0, 94), WideName(m.Page(cutPair)));

  int unnamed = m.user.addPage(m.host.mainWindow, 210, nullptr, 2, false);
  EXPECT_EQ(L"", WideName(m.Page(unnamed)));

  // Captions: a null one is empty, a tab at the tab count or below 0 is ignored.
  m.user.setTabName(index, 0, nullptr);
  ASSERT_NE(nullptr, m.Page(index)->tabs[0].name);
  EXPECT_EQ(std::wstring(), m.Page(index)->tabs[0].name);
  m.user.setTabName(index, 1, L"Second");
  wchar_t* second = m.Page(index)->tabs[1].name;
  m.user.setTabName(index, 2, L"Past the end");
  m.user.setTabName(index, -1, L"Before the start");
  EXPECT_EQ(second, m.Page(index)->tabs[1].name);
  EXPECT_EQ(std::wstring(L"Second"), m.Page(index)->tabs[1].name);
  EXPECT_EQ(nullptr, m.Page(index)->tabs[2].name) << "the entry past the page's count is untouched";
  m.user.removePages(m.host.mainWindow);
}

TEST(Registration, AnOlderPlayerGetsTheNameInTheAnsiCodePage) {
  sim::HostOptions options;
  options.version = 0x5052;
  Modules m(options);
  ASSERT_TRUE(m.StartUser(false));
  std::wstring longName = L"Caf\x00E9 ";
  longName += std::wstring(300, L'z');
  int index = m.user.addPage(m.host.mainWindow, 210, longName.c_str(), 2, false);
  ASSERT_EQ(0, index);
  EXPECT_EQ(1, m.host.CountRequests(sim::code::ADD_PAGE_NARROW));
  EXPECT_EQ(0, m.host.CountRequests(sim::code::ADD_PAGE));
  const char* stored = reinterpret_cast<const char*>(m.Page(index)->nameBuffer);
  EXPECT_EQ(190u, strlen(stored));
  EXPECT_EQ(0, memcmp("Caf\xE9 zzz", stored, 8));
  m.user.removePages(m.host.mainWindow);
}

namespace {
// Stands where the freed table was: any use of a stale pointer lands here.
int trapCalls;
int __cdecl TrapAdd(HWND, HINSTANCE, int, const wchar_t*, TabEntry*, int, int, PageNotifyCallback,
                    PageExpandCallback, TabDialogCreator) {
  ++trapCalls;
  return 77;
}
void __cdecl TrapOpen(int, HWND, int) { ++trapCalls; }
void __cdecl TrapRemove(HWND) { ++trapCalls; }
}  // namespace

TEST(Registration, AUserNeverUsesATableFreedByTheOwner) {
  Modules m;
  ASSERT_TRUE(m.StartCorvane());
  ASSERT_TRUE(m.StartUser());
  PrefsFramework* freed = m.Table();
  m.host.QuitAlone();  // the owner's teardown
  ASSERT_EQ(nullptr, m.Table());

  // Take the freed block back and make it a table whose routines and pages
  // count every use.
  std::vector<void*> taken;
  PrefsFramework* trap = nullptr;
  for (int i = 0; i < 4096 && !trap; ++i) {
    void* block = LocalAlloc(LPTR, sizeof(PrefsFramework));
    if (block == freed) trap = static_cast<PrefsFramework*>(block);
    else taken.push_back(block);
  }
  ASSERT_NE(nullptr, trap) << "the freed table's block was not handed out again";
  static TabEntry trapTabs[4];
  static PageRecord trapPage;
  static PageRecord* trapPages[8];
  trapPage.tabs = trapTabs;
  trapPage.tabCountAndItemParam = 4u << 16;
  for (PageRecord*& p : trapPages) p = &trapPage;
  *trap = {TrapAdd, TrapOpen, TrapRemove, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8, trapPages};
  trapCalls = 0;
  m.host.ClearLog();

  m.user.openPage(m.UserPage(TWO_TABS), m.host.mainWindow, 1);
  m.user.setTabName(m.UserPage(TWO_TABS), 0, L"Stale");
  m.user.showTabs(m.UserPage(TWO_TABS), PREFS_TABS_RELABEL);
  m.user.removePages(m.host.mainWindow);
  EXPECT_EQ(0, trapCalls);
  EXPECT_EQ(nullptr, trapTabs[0].name);
  EXPECT_EQ(0, m.host.CountRequests(sim::code::OPEN_PREFS_AT_PAGE));

  // Its next registration attaches afresh: it becomes the owner of a new table.
  EXPECT_EQ(0, m.user.addPage(m.host.mainWindow, 210, L"Again", 2, false));
  EXPECT_EQ(0, trapCalls);
  ASSERT_NE(nullptr, m.Table());
  EXPECT_NE(trap, m.Table());
  EXPECT_EQ(m.user.plugin->module, ModuleOf(reinterpret_cast<void*>(m.Table()->addPage)));
  m.user.removePages(m.host.mainWindow);
  EXPECT_EQ(nullptr, m.Table());

  LocalFree(trap);
  for (void* block : taken) LocalFree(block);
}

TEST(Registration, APageRegisteredWhileAskedForItsSavedTabLosesNoPage) {
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    PrefsFramework* table = m.Table();
    const int before = table->pageCount;
    m.user.state->addWhenAsked = 1;
    int outer = m.user.addPage(m.host.mainWindow, 210, L"User: asked", 2, false);
    ASSERT_EQ(before, outer);
    const int inner = m.user.state->addedWhenAsked;
    // Refused or registered, every page in the table is one the player has.
    const int expected = before + 1 + (inner >= 0 ? 1 : 0);
    ASSERT_EQ(expected, table->pageCount);
    EXPECT_EQ(size_t(expected), m.host.prefsPages.size());
    for (int i = 0; i < table->pageCount; ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(nullptr, table->pages[i]);
      EXPECT_EQ(i, m.host.FindPrefsPage(table->pages[i])) << "registered with the player in the table's order";
    }
    EXPECT_EQ(L"User: asked", WideName(table->pages[outer]));
    m.QuitBoth(Order::CorvaneFirst);
  }
}

TEST(Registration, APageForNoPlayerWindowIsRefusedAndTheIndicesStayThePlayers) {
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    const int pages = m.Table()->pageCount;
    ASSERT_EQ(pages, int(m.host.prefsPages.size()));
    HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    struct Case {
      const char* name;
      HWND window;
    } cases[] = {{"a null window", nullptr}, {"a window destroyed", gone}, {"no window at all", HWND(0x7FFF0)}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(-1, m.user.addPage(c.window, 210, L"Refused", 2, false));
      EXPECT_EQ(pages, m.Table()->pageCount);
    }
    // The next page's index is its place in the player's list.
    int index = m.user.addPage(m.host.mainWindow, 210, L"Accepted", 2, false);
    EXPECT_EQ(pages, index);
    ASSERT_EQ(size_t(pages + 1), m.host.prefsPages.size());
    EXPECT_EQ(m.Page(index), m.host.prefsPages.back().record);
    m.QuitBoth(order);
  }
}
