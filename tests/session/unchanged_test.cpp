// Without "Resume after a crash" the settings file holds, byte for byte, what the
// plug-in wrote before that option existed: the expected bytes were taken from
// the build before it, through these very runs (unchanged_expected.h).
#include <gtest/gtest.h>

#include "session.h"
#include "state/settings.h"
#include "unchanged_expected.h"

using namespace session;

namespace {

const DWORD WAIT_MS = 5000;

void PlayAndTick(PlayerRun& run, int entry, int timeMs) {
  run.host.player.position = entry;
  run.host.player.timeMs = timeMs;
  run.host.player.state = sim::play_state::PLAYING;
  const int ticks = run.watch.Ticks();
  ASSERT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() > ticks; }, WAIT_MS));
}

// Three runs of the player: closed after a tick, crashed after a tick, then
// started and closed. The file after each step, one block a step.
std::string Snapshots(DWORD options) {
  std::string all;
  auto take = [&](const char* step, const PlayerRun& run) {
    all += std::string("--- ") + step + "\n" + run.host.ReadFile(run.SettingsFile());
  };
  std::string settings;
  {
    PlayerRun run;
    run.Set(L"options", long(options));
    run.Set(L"interval", 1);
    session::FillPlaylist(run.host, 5);
    EXPECT_TRUE(run.Start());
    run.host.Pump();
    PlayAndTick(run, 3, 120000);
    take("tick", run);
    run.host.SendToMain(WM_CLOSE, 0, 0);
    take("close", run);
    run.End();
    take("quit", run);
    settings = run.host.ReadFile(run.SettingsFile());
  }
  {
    PlayerRun run;
    run.host.WriteFile(run.SettingsFile(), settings);
    session::FillPlaylist(run.host, 5);
    EXPECT_TRUE(run.Start());
    run.host.Pump();
    take("second start", run);
    PlayAndTick(run, 1, 30000);
    PlayAndTick(run, 1, 31000);
    take("ticks", run);
    run.Crash();
    take("crash", run);
    settings = run.host.ReadFile(run.SettingsFile());
  }
  {
    PlayerRun run;
    run.host.WriteFile(run.SettingsFile(), settings);
    session::FillPlaylist(run.host, 5);
    EXPECT_TRUE(run.Start());
    run.host.Pump();
    take("start after the crash", run);
    run.host.SendToMain(WM_CLOSE, 0, 0);
    run.End();
    take("quit", run);
  }
  return all;
}

struct BytesCase {
  const char* name;
  DWORD options;
  const char* before;
};

// An unknown bit above the resume option's stands for a later version's.
const BytesCase BYTES_CASES[] = {
    {"the defaults", OPTIONS_DEFAULT, BEFORE_DEFAULTS},
    {"with a later version's bit", OPTIONS_DEFAULT | 0x80000000u, BEFORE_LATER_BIT},
};

TEST(OptionOff, TheSettingsFileHoldsTheBytesOfBefore) {
  for (const BytesCase& c : BYTES_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(c.before), Snapshots(c.options));
  }
}

}  // namespace
