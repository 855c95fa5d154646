// The final-save latch: the first final save of a run writes, later ones do
// nothing, periodic saves go on. The latch cannot be reset within a run, so
// this is the program's only test.
#include <gtest/gtest.h>

#include "linked.h"
#include "player_tap.h"
#include "state/save.h"

using namespace fixture;

TEST(FinalSave, OnlyTheFirstWrites) {
  LinkedPlugin plugin;
  sim::Host& host = plugin.host;
  host.player.playlist = {L"a.mp3", L"b.mp3", L"c.mp3"};
  host.player.position = 1;
  host.player.timeMs = 42000;
  host.player.state = sim::play_state::PLAYING;
  plugin.WriteSettings(host.iniFile, L"options=68139\r\ninterval=1\r\n");  // defaults and OPT_ONLY_ON_RESTART
  ChooseSettingsFile();
  LoadSettings();
  host.ClearLog();

  // A plain close with OPT_ONLY_ON_RESTART writes the markers and latches.
  SaveState(false, true);
  const std::string afterFirst = host.ReadFile(host.iniFile);
  EXPECT_EQ(L"-2", host.ReadIni(host.iniFile, L"Corvane", L"track"));

  // A later close, even one that would capture, does nothing at all.
  const SavedStateRecord memory = Settings().SavedState;
  Settings().interval = 99;
  SaveState(true, true);
  SaveState(false, true);
  EXPECT_TRUE(SentCodes(host).empty()) << CodesText(SentCodes(host));
  EXPECT_EQ(afterFirst, host.ReadFile(host.iniFile));
  EXPECT_EQ(memory.time_pos, Settings().SavedState.time_pos);
  EXPECT_EQ(memory.track, Settings().SavedState.track);

  // Periodic saves are not latched.
  SaveState(true, false);
  EXPECT_EQ(L"99", host.ReadIni(host.iniFile, L"Corvane", L"interval"));
  EXPECT_EQ(L"42000", host.ReadIni(host.iniFile, L"Corvane", L"time_pos"));
  EXPECT_EQ(L"1", host.ReadIni(host.iniFile, L"Corvane", L"track"));
}
