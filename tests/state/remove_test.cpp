// The uninstall's removal of the section on the shared player INI, and
// everything after it in the same run: no save, tick, close or saved-tab write
// puts the section back. Saving stays off for the rest of this program, so this
// is its only test.
#include <gtest/gtest.h>

#include "linked.h"
#include "player_tap.h"
#include "plugin/uninstall.h"
#include "state/save.h"
#include "state/test_seams.h"

using namespace fixture;

TEST(RemoveSettingsForGood, TakesTheSectionAndStopsEveryLaterWrite) {
  LinkedPlugin plugin;
  sim::Host& host = plugin.host;
  host.player.playlist = {L"a.mp3", L"b.mp3", L"c.mp3"};
  host.player.state = sim::play_state::PLAYING;
  const Ini ini = WithSectionAt(PlayerIni(false), EarlierRun(), 2);
  const std::string expected = Encode(RenderNormal(WithoutSection(ini, L"Corvane")), Encoding::Ansi);
  host.WriteFile(host.iniFile, Encode(RenderNormal(ini), Encoding::Ansi));
  ChooseSettingsFile();
  LoadSettings();
  ASSERT_EQ(1, Settings().interval);
  ASSERT_EQ(1, Settings().save_sel);
  SaveState(true, false);
  OnSaveTimer(nullptr, WM_TIMER, 0, 0);
  CurrentTabSetting(nullptr, -1, 1, 0, 0);
  ASSERT_TRUE(SavingEnabled());

  RemoveSettingsForGood();
  EXPECT_FALSE(SavingEnabled());
  EXPECT_EQ(expected, host.ReadFile(host.iniFile)) << "the section is gone, every other byte as before";
  EXPECT_TRUE(SectionLines(host.iniFile, L"Corvane").empty());

  host.ClearLog();
  SaveState(true, false);
  SaveState(false, false);
  SaveState(true, true);
  SaveState(false, true);
  EXPECT_TRUE(SentCodes(host).empty()) << "saves return before asking the player: " << CodesText(SentCodes(host));
  // The framework's tab write at quit.
  CurrentTabSetting(nullptr, -1, 1, 1, 0);
  int tab = -7;
  CurrentTabSetting(nullptr, -1, 0, reinterpret_cast<LPARAM>(&tab), 0);
  EXPECT_EQ(0, tab);
  EXPECT_EQ(expected, host.ReadFile(host.iniFile));

  // Ticks still ask the player for its own save.
  OnSaveTimer(nullptr, WM_TIMER, 0, 0);
  EXPECT_EQ(CodesText({sim::code::SAVE_PLAYLIST}), CodesText(SentCodes(host)));
  EXPECT_EQ(expected, host.ReadFile(host.iniFile));

  TimerWatch watch;
  StartSaveTimer();
  ASSERT_NE(0u, SaveTimer());
  auto threeSaves = [&] { return host.CountRequests(sim::code::SAVE_PLAYLIST) >= 3; };
  EXPECT_TRUE(host.PumpUntil(threeSaves, 5000)) << host.LogText();
  StopSaveTimer();
  EXPECT_GE(watch.Ticks(), 2);
  EXPECT_EQ(expected, host.ReadFile(host.iniFile));
  for (const sim::Request& r : host.Requests(sim::code::SAVE_PLAYLIST)) {
    EXPECT_EQ(sim::Via::Sent, r.via);
    EXPECT_EQ(2u, r.wParam);
  }
}
