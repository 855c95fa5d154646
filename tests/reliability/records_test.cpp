// Other modules' records in the shared table, as a user module could leave
// them: a tab count of 0 or negative, a null tab array, a name without its
// terminator, a placement past the page count. The owner runs every page, so it
// must stay up through the Preferences dialog, every page shown, its teardown
// and the unload of both modules, in both orders of loading.
#include <gtest/gtest.h>

#include <cstring>

#include "modules.h"

using namespace prefs_test;

namespace {

struct RecordCase {
  const char* name;
  std::function<int(Modules&)> leave;  // registers the page and spoils it; returns its index
};

int Add(Modules& m, const wchar_t* name, int tabCount, bool nullTabs) {
  return m.user.addPage(m.host.mainWindow, USER_PAGE_TEMPLATE[TWO_TABS], name, tabCount, nullTabs);
}

// Registration refuses such arguments, so each page is registered whole and
// then spoiled in place, as the other module's code may do at any time.
void SetTabCount(PageRecord* page, int count) {
  page->tabCountAndItemParam = (DWORD(WORD(count)) << 16) | LOWORD(page->tabCountAndItemParam);
}

const RecordCase RECORD_CASES[] = {
    {"a tab count of 0",
     [](Modules& m) {
       int index = Add(m, L"No tabs", 2, false);
       if (PageRecord* page = m.Page(index)) SetTabCount(page, 0);
       return index;
     }},
    {"a negative tab count",
     [](Modules& m) {
       int index = Add(m, L"Minus one tab", 2, false);
       if (PageRecord* page = m.Page(index)) SetTabCount(page, -1);
       return index;
     }},
    {"a null tab array",
     [](Modules& m) {
       int index = Add(m, L"Null tabs", 2, false);
       if (PageRecord* page = m.Page(index)) page->tabs = nullptr;
       return index;
     }},
    {"a name without its terminator",
     [](Modules& m) {
       int index = Add(m, L"Unterminated", 2, false);
       if (PageRecord* page = m.Page(index)) std::memset(page->nameBuffer, 'N', sizeof page->nameBuffer);
       return index;
     }},
    {"a placement index past the page count",
     [](Modules& m) { return m.user.addPlacedPage(m.host.mainWindow, L"Placed far", 99, true); }},
    {"a placement changed past the page count after registration",
     [](Modules& m) {
       int index = Add(m, L"Moved far", 2, false);
       if (PageRecord* page = m.Page(index)) page->placement = 0x7FFFFFFF;
       return index;
     }},
};

TEST(OtherModulesRecords, TheOwnerStaysUp) {
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    for (const RecordCase& c : RECORD_CASES) {
      SCOPED_TRACE(std::string(OrderName(order)) + ": " + c.name);
      Modules m;
      ASSERT_TRUE(m.Start(order));
      const int spoiled = c.leave(m);
      ASSERT_NE(nullptr, m.Table());
      const int pages = m.Table()->pageCount;
      EXPECT_GE(spoiled, 0);

      // The tree walk over every page, then each page shown in turn.
      ASSERT_NE(nullptr, m.host.OpenPrefs());
      for (int i = 0; i < int(m.host.prefsPages.size()); ++i) m.host.ShowPrefsPage(i);
      EXPECT_TRUE(m.host.ClosePrefs());
      // Through the real plug-in's configuration, on its own page.
      m.host.Config();
      EXPECT_NE(nullptr, m.host.pageDialog);
      EXPECT_TRUE(m.host.ClosePrefs());
      EXPECT_EQ(pages, m.Table()->pageCount);

      m.QuitBoth(order);
      EXPECT_EQ(nullptr, m.Table());
      std::wstring userPath = m.user.plugin->path;
      m.user.plugin->Unload();
      m.host.Unload();
      EXPECT_EQ(nullptr, GetModuleHandleW(userPath.c_str()));
      EXPECT_EQ(nullptr, GetModuleHandleW(L"gen_corvane.dll"));
    }
  }
}

}  // namespace
