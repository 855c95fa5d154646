// After the owner's teardown a module that is still loaded registers again: it
// finds no table, becomes the owner of a new one, and its page is in the next
// Preferences dialog, placed where it asked and shown as a tab container. In
// both orders: the owner torn down is the real plug-in (its quit) or the user
// plug-in itself.
#include "modules.h"

using namespace prefs_test;

namespace {
const LPARAM PLAYLIST = 23;  // a player item under General Preferences
}  // namespace

TEST(AfterTheTeardown, AModuleStillLoadedRegistersAgainAndItsPageAppears) {
  for (Order order : {Order::CorvaneFirst, Order::UserFirst}) {
    SCOPED_TRACE(OrderName(order));
    Modules m;
    ASSERT_TRUE(m.Start(order));
    if (order == Order::CorvaneFirst) m.host.QuitAlone();
    else m.user.removePages(m.host.mainWindow);
    ASSERT_EQ(nullptr, m.Table()) << "torn down";
    ASSERT_TRUE(m.host.prefsPages.empty()) << "every page removed from the player";

    int index = m.user.addPlacedPage(m.host.mainWindow, L"Again", -int(PLAYLIST * 256), false);
    EXPECT_EQ(0, index) << "the first page of a new table";
    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(m.user.plugin->module, ModuleOf(reinterpret_cast<void*>(table->addPage))) << "the new owner";
    ASSERT_EQ(1, table->pageCount);
    EXPECT_EQ(L"Again", WideName(m.Page(index)));
    ASSERT_EQ(1u, m.host.prefsPages.size());

    HWND prefs = m.host.OpenPrefs();
    ASSERT_NE(nullptr, prefs);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(table->dialogHook), GetWindowLongPtrW(prefs, DWLP_DLGPROC))
        << "the new owner's hook stands in front of the dialog";
    int found = 0;
    std::vector<sim::PrefsTreeItem> items = m.host.PrefsTreeItems();
    for (const sim::PrefsTreeItem& item : items) {
      if (item.text != L"Again") continue;
      ++found;
      LPARAM parent = -1;
      for (const sim::PrefsTreeItem& other : items) {
        if (other.item == item.parent) parent = other.parameter;
      }
      EXPECT_EQ(PLAYLIST, parent) << "placed where it asked";
    }
    EXPECT_EQ(1, found) << "its page is in the tree once";
    ASSERT_TRUE(m.host.ShowPrefsPage(0));
    ASSERT_TRUE(IsWindow(table->tabWindow));
    EXPECT_EQ(2, int(SendMessageW(table->tabWindow, TCM_GETITEMCOUNT, 0, 0))) << "shown with its two tabs";
    EXPECT_TRUE(m.host.ClosePrefs());

    m.user.removePages(m.host.mainWindow);
    EXPECT_EQ(nullptr, m.Table());
  }
}
