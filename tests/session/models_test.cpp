// The main runs of the real DLL against both players the simulation plays, the
// 5.666 one and the 5.9 one: the first start and the restore at the next, the
// Preferences page with both tabs and its tab kept across the player's exit,
// and the uninstall. Each run ends as the player ends it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "session.h"
#include "slots.h"
#include "state/settings.h"

using namespace session;

namespace {

const DWORD MODELS[] = {sim::PLAYER_5_666, sim::PLAYER_5_9};
const DWORD RESTORE = OPT_AUTOPLAY | OPT_RESTORE_POSITION | OPT_CHECK_LENGTH;

sim::HostOptions Model(DWORD version) {
  sim::HostOptions options;
  options.version = version;
  return options;
}

std::wstring Saved(const sim::Host& host, const wchar_t* key) { return host.ReadIni(host.iniFile, L"Corvane", key); }

HWND TabsOf(const sim::Host& host) {
  return host.pageDialog ? FindWindowExW(host.pageDialog, nullptr, WC_TABCONTROLW, nullptr) : nullptr;
}

// The parameter of the item's parent in the Preferences tree, -1 at the top, -2 not there.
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

TEST(BothPlayers, FirstStartThenTheNextStartRestores) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    std::string ini;
    {
      sim::Host first(Model(version));
      FillPlaylist(first, 5);
      SetNumber(first, L"options", long(RESTORE));
      ASSERT_TRUE(Start(first));
      first.Pump();
      // The user plays entry 3 and is at 1:01 when leaving the player.
      first.player.position = 2;
      first.player.timeMs = 61000;
      first.player.state = sim::play_state::PLAYING;
      ASSERT_TRUE(first.Exit());
      EXPECT_EQ(L"61000", Saved(first, L"time_pos"));
      EXPECT_EQ(L"5", Saved(first, L"length"));
      ini = first.ReadFile(first.iniFile);
    }
    sim::Host next(Model(version));
    next.WriteFile(next.iniFile, ini);
    FillPlaylist(next, 5);
    next.player.position = 2;  // the player's own position, which it keeps itself
    ASSERT_TRUE(Start(next));
    next.Pump();
    EXPECT_EQ(2, next.player.position);
    EXPECT_EQ(sim::play_state::PLAYING, next.player.state) << "playing again";
    EXPECT_EQ(61000, next.player.timeMs);
    EXPECT_TRUE(next.Exit());
  }
}

// The player's exit with the Preferences open: its windows go first, then the
// quit, which keeps the tab shown and tears the framework down from what it
// holds: the import it replaced is given back and nothing holds the module.
TEST(BothPlayers, ThePageHasBothTabsAndItsTabIsKeptAcrossTheExit) {
  void** slot = prefs_test::ProgramImportSlot("user32.dll", "CreateDialogParamW");
  ASSERT_NE(nullptr, slot);
  void* original = *slot;
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    std::string ini;
    {
      sim::Host host(Model(version));
      ASSERT_TRUE(Start(host));
      host.Pump();
      host.Config();
      HWND tabs = TabsOf(host);
      ASSERT_NE(nullptr, tabs);
      EXPECT_EQ(2, int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)));
      EXPECT_EQ(0, int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)));
      ASSERT_EQ(1u, host.prefsPages.size());
      const sim::PrefsPage& page = host.prefsPages[0];
      EXPECT_EQ(0, ParentOf(host, page.parameter)) << "under General Preferences";
      // The page dialog was given the plug-in's own record, which carries its
      // tree item's parameter in the player's second word.
      EXPECT_EQ(page.record, host.pagesShown.back().creationParameter);
      EXPECT_EQ(DWORD(page.parameter), static_cast<const DWORD*>(page.record)[5]);

      sim::ClickTab(tabs, 1);
      host.Pump();
      ASSERT_TRUE(host.Exit());
      EXPECT_FALSE(IsWindow(tabs));
      EXPECT_EQ(L"1", Saved(host, L"wa_cur_page"));
      EXPECT_EQ(original, *slot) << "the import is the player's again";
      host.Unload();
      EXPECT_EQ(nullptr, GetModuleHandleW(L"gen_corvane.dll"));
      ini = host.ReadFile(host.iniFile);
    }
    sim::Host next(Model(version));
    next.WriteFile(next.iniFile, ini);
    ASSERT_TRUE(Start(next));
    next.Pump();
    next.Config();
    ASSERT_NE(nullptr, TabsOf(next));
    EXPECT_EQ(1, int(SendMessageW(TabsOf(next), TCM_GETCURSEL, 0, 0))) << "opens on the tab kept";
    EXPECT_TRUE(next.Exit());
  }
}

TEST(BothPlayers, UninstallRemovesTheSettingsAndTheExitWritesNoneBack) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    sim::Host host(Model(version));
    host.WriteFile(host.iniFile, "[Winamp]\r\nskin=Base\r\n[Corvane]\r\noptions=11\r\n");
    FillPlaylist(host, 5);
    ASSERT_TRUE(Start(host));
    host.Pump();
    host.boxAnswer = IDYES;
    EXPECT_EQ(0, host.Uninstall(host.mainWindow));
    EXPECT_EQ(1u, host.boxes.size()) << "the question is asked";
    EXPECT_EQ(L"<missing>", Saved(host, L"options"));
    host.player.state = sim::play_state::PLAYING;
    ASSERT_TRUE(host.Exit());
    EXPECT_EQ(L"<missing>", Saved(host, L"options"));
    EXPECT_EQ(L"<missing>", Saved(host, L"wa_cur_page"));
    EXPECT_EQ(L"Base", host.ReadIni(host.iniFile, L"Winamp", L"skin"));
  }
}

}  // namespace
