// Runs of the player that end in a crash: no close-type message, no quit, the
// module gone with its process. Each run starts from the settings file the run
// before it left, as the player's next start would.
#include <gtest/gtest.h>

#include "run.h"
#include "session.h"
#include "state/settings.h"

using namespace run;

namespace {

const DWORD DEFAULTS = OPTIONS_DEFAULT;
const int STOPPED = 0, PLAYING = 1;
const DWORD WAIT_MS = 5000;
const int ENTRIES = 5;

struct Place {
  int entry;  // playlist index
  int timeMs;
};

// Where a start put the player, once its posted steps were handled.
struct Started {
  int entry;
  int timeMs;
  int state;
};

struct RunEnd {
  std::string settings;  // the file's bytes as the run left them
  Started started;
};

enum class Ending { Crash, Close };

// One run: starts from `settings` (the first run writes `options` and the
// periodic save's interval instead), plays at `at`, lets a tick pass when the
// periodic save runs, and ends.
RunEnd PlayerRunTo(const std::string& settings, DWORD options, int interval, int reopenAt, Place at,
                   Ending ending) {
  PlayerRun run;
  if (settings.empty()) {
    run.Set(L"options", long(options));
    run.Set(L"interval", interval);
  } else {
    run.host.WriteFile(run.SettingsFile(), settings);
  }
  session::FillPlaylist(run.host, ENTRIES);
  run.host.player.position = reopenAt;
  EXPECT_TRUE(run.Start());
  run.host.Pump();
  RunEnd end;
  end.started = {run.host.player.position, run.host.player.timeMs, run.host.player.state};

  run.host.player.position = at.entry;
  run.host.player.timeMs = at.timeMs;
  run.host.player.state = PLAYING;
  if (run.host.ReadIni(run.SettingsFile(), L"Corvane", L"interval") != L"0") {
    const int ticks = run.watch.Ticks();
    EXPECT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() > ticks; }, WAIT_MS)) << "no tick";
  }
  if (ending == Ending::Crash) {
    run.Crash();
  } else {
    run.host.SendToMain(WM_CLOSE, 0, 0);
    run.End();
  }
  end.settings = run.host.ReadFile(run.SettingsFile());
  return end;
}

// The start after the last run, and where it put the player.
Started NextStart(const std::string& settings, int reopenAt) {
  return PlayerRunTo(settings, 0, 0, reopenAt, {0, 0}, Ending::Close).started;
}

std::string Text(const Started& s) {
  return "entry " + std::to_string(s.entry + 1) + " at " + std::to_string(s.timeMs) + " ms, state " +
         std::to_string(s.state);
}

// The defaults with the periodic save and no resume: the ticks' markers are all a
// crash leaves, so the next start plays the player's own entry from its start.
TEST(Crash, WithoutResumeTheTicksLeaveOnlyTheMarkers) {
  const std::string closed = PlayerRunTo("", DEFAULTS, 1, 0, {1, 61000}, Ending::Close).settings;
  const std::string crashed = PlayerRunTo(closed, 0, 0, 0, {3, 120000}, Ending::Crash).settings;
  const Started next = NextStart(crashed, 2);
  EXPECT_EQ(2, next.entry) << Text(next);
  EXPECT_EQ(0, next.timeMs) << Text(next);
  EXPECT_EQ(PLAYING, next.state) << Text(next);
}

// Without the periodic save the file keeps the previous close: its time, on the
// entry the player reopens (a close leaves the entry to the player).
TEST(Crash, WithoutPeriodicSaveTheLastCloseComesBack) {
  const std::string closed = PlayerRunTo("", DEFAULTS, 0, 0, {1, 61000}, Ending::Close).settings;
  const std::string crashed = PlayerRunTo(closed, 0, 0, 0, {3, 120000}, Ending::Crash).settings;
  const Started next = NextStart(crashed, 2);
  EXPECT_EQ(2, next.entry) << Text(next);
  EXPECT_EQ(61000, next.timeMs) << Text(next);
  EXPECT_EQ(PLAYING, next.state) << Text(next);
}

}  // namespace
