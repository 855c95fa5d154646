// The periodic-save timer through a real message loop: a window-less timer of
// this thread, ticks dispatched by the loop, waits bounded.
#include <gtest/gtest.h>
#include <limits.h>

#include "linked.h"
#include "player_tap.h"
#include "state/save.h"
#include "state/test_seams.h"

using namespace fixture;

namespace {

const DWORD WAIT_MS = 5000;

// A timer that was killed cannot be killed again.
bool TimerAlive(UINT_PTR id) {
  if (!KillTimer(nullptr, id)) return false;
  ADD_FAILURE() << "timer " << id << " was still running";
  return true;
}

struct TimerTest : testing::Test {
  LinkedPlugin plugin;
  TimerWatch watch;
  void SetUp() override {
    ChooseSettingsFile();
    Settings().save_sel = 2;  // every tick shows as a request to save the playlist and settings
    plugin.host.ClearLog();
  }
  void TearDown() override { StopSaveTimer(); }
  int Saves() const { return plugin.host.CountRequests(sim::code::SAVE_PLAYLIST_AND_SETTINGS); }
  bool PumpUntilSaves(int n) {
    return plugin.host.PumpUntil([&] { return Saves() >= n; }, WAIT_MS);
  }
};

TEST_F(TimerTest, IntervalOneTicksThroughTheLoopUntilStopped) {
  Settings().interval = 1;
  StartSaveTimer();
  const UINT_PTR id = SaveTimer();
  ASSERT_NE(0u, id);

  ASSERT_TRUE(PumpUntilSaves(2)) << plugin.host.LogText();
  EXPECT_EQ(std::vector<UINT_PTR>{id}, watch.Ids()) << "one window-less timer, the one stored";
  EXPECT_EQ(L"-2", plugin.host.ReadIni(SettingsFile(), L"Corvane", L"track")) << "ticks write the markers";

  StopSaveTimer();
  EXPECT_EQ(0u, SaveTimer());
  EXPECT_FALSE(TimerAlive(id));
  StopSaveTimer();  // nothing runs: nothing to do
  EXPECT_EQ(0u, SaveTimer());
}

TEST_F(TimerTest, StartingAgainKeepsTheRunningTimer) {
  Settings().interval = 1;
  StartSaveTimer();
  const UINT_PTR id = SaveTimer();
  Settings().interval = 2;
  StartSaveTimer();
  EXPECT_EQ(id, SaveTimer());
  ASSERT_TRUE(PumpUntilSaves(1));
  EXPECT_EQ(std::vector<UINT_PTR>{id}, watch.Ids());
}

TEST_F(TimerTest, IntervalZeroOrLessStartsNothing_RestartStillStops) {
  for (int interval : {0, -1, INT_MIN}) {
    Settings().interval = interval;
    StartSaveTimer();
    EXPECT_EQ(0u, SaveTimer()) << interval;
    RestartSaveTimer();
    EXPECT_EQ(0u, SaveTimer()) << interval;
  }

  Settings().interval = 1;
  StartSaveTimer();
  const UINT_PTR running = SaveTimer();
  ASSERT_NE(0u, running);
  Settings().interval = 0;
  RestartSaveTimer();
  EXPECT_EQ(0u, SaveTimer());
  EXPECT_FALSE(TimerAlive(running));
  // Longer than one period: no tick arrives.
  EXPECT_FALSE(plugin.host.PumpUntil([&] { return watch.Ticks() > 0; }, 1500));
  EXPECT_EQ(0, Saves());
}

TEST_F(TimerTest, RestartReplacesTheTimer) {
  Settings().interval = 30;
  StartSaveTimer();
  const UINT_PTR slow = SaveTimer();
  ASSERT_NE(0u, slow);
  Settings().interval = 1;
  RestartSaveTimer();
  ASSERT_NE(0u, SaveTimer());
  ASSERT_TRUE(PumpUntilSaves(1)) << "the new period applies";
  EXPECT_EQ(std::vector<UINT_PTR>{SaveTimer()}, watch.Ids());
}

// 4294968 s is 2^32 + 704 ms: a period cut to 32 bits would tick after 0.7 s.
TEST_F(TimerTest, PeriodBeyondTheTimerRangeIsClamped) {
  for (int interval : {4294968, INT_MAX}) {
    Settings().interval = interval;
    StartSaveTimer();
    EXPECT_NE(0u, SaveTimer()) << "the platform accepted the period";
    EXPECT_FALSE(plugin.host.PumpUntil([&] { return watch.Ticks() > 0; }, 1200)) << interval;
    StopSaveTimer();
  }
}

// A player that runs a message loop inside a request lets the next tick arrive
// while the first one is still running.
TEST_F(TimerTest, TickDuringATickReturnsAtOnce) {
  Settings().interval = 1;
  int nestedTicks = -1;
  int savesInside = -1;
  {
    bool nested = false;
    RequestTap tap(plugin.host, [&](int code, WPARAM) {
      if (code != sim::code::SAVE_PLAYLIST_AND_SETTINGS || nested) return;
      nested = true;
      const int ticksBefore = watch.Ticks();
      const int savesBefore = Saves();
      plugin.host.PumpUntil([&] { return watch.Ticks() > ticksBefore; }, WAIT_MS);
      nestedTicks = watch.Ticks() - ticksBefore;
      savesInside = Saves() - savesBefore;
    });
    StartSaveTimer();
    ASSERT_TRUE(PumpUntilSaves(1));
  }
  EXPECT_GE(nestedTicks, 1) << "a tick was dispatched inside the first";
  EXPECT_EQ(0, savesInside) << "and did nothing";
  EXPECT_EQ(1, Saves());
  // The guard is released: the next tick saves again.
  EXPECT_TRUE(PumpUntilSaves(2));
}

}  // namespace
