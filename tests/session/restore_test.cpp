// What the plug-in is for, end to end through the real DLL: the player closed
// mid-entry comes back at the next start on the same entry, at the same time,
// paused or playing as the options say. Two runs of the player, one after the
// other; the second starts from the settings file the first left.
#include <gtest/gtest.h>

#include "session.h"
#include "state/settings.h"

using namespace session;

namespace {

const DWORD DEFAULTS = OPTIONS_DEFAULT, RP = OPT_RESTORE_PAUSED, OOR = OPT_ONLY_ON_RESTART;
using namespace sim::play_state;
const long NO_SEEK = 0;

struct RestoreCase {
  const char* name;
  FileKind kind;
  DWORD options;
  bool restart;       // the first run ends with the player's restart request, then the close
  bool stopped;       // the user stops instead of pausing: the player answers no play time
  int reopenAt;       // where the player itself reopens its playlist at the second start
  int secondEntries;  // the playlist at the second start
  int wantState;
  int wantTimeMs;
  long seekTo;  // the time of the one jump posted, or NO_SEEK
};

const RestoreCase RESTORE_CASES[] = {
    {"paused state restored", FileKind::PlayerIni, DEFAULTS | RP, false, false, 2, 5, PAUSED, 61000, 61000},
    {"played on without restoring the pause", FileKind::PrivateFile, DEFAULTS, false, false, 2, 5, PLAYING, 61000,
     61000},
    // Only a restart captures then, the entry with it: the player's own position does not count.
    {"entry captured at a restart", FileKind::PlayerIni, DEFAULTS | RP | OOR, true, false, 0, 5, PAUSED, 61000, 61000},
    // The list changed: the entry is started and paused at once, and nothing seeks.
    {"playlist changed", FileKind::PlayerIni, DEFAULTS | RP, false, false, 2, 6, PAUSED, 0, NO_SEEK},
    {"playlist changed, pause not restored", FileKind::PrivateFile, DEFAULTS, false, false, 2, 6, PAUSED, 0, NO_SEEK},
    // Stopped, the player's play time is -1: no time to seek to, the entry plays from its start.
    {"stopped at the close", FileKind::PlayerIni, DEFAULTS & ~DWORD(OPT_PLAY_IF_NOT_STOPPED), false, true, 2, 5,
     PLAYING, 0, NO_SEEK},
};

// The first run: the user plays entry 3 of 5 for 1:01, pauses, and the player
// closes and quits. Returns the settings file's bytes as the run left them.
std::string FirstRun(const RestoreCase& c) {
  PlayerRun run(c.kind);
  session::FillPlaylist(run.host, 5);
  run.Set(L"options", long(c.options));
  EXPECT_TRUE(run.Start());
  run.host.Pump();
  run.host.SendToMain(WM_USER, 2, sim::code::SET_LIST_POSITION);
  run.host.SendToMain(WM_COMMAND, sim::command::PLAY, 0);
  run.host.player.Advance(61000);
  run.host.SendToMain(WM_COMMAND, sim::command::PAUSE, 0);
  EXPECT_EQ(2, run.host.player.position);
  EXPECT_EQ(61000, run.host.player.timeMs);
  EXPECT_EQ(PAUSED, run.host.player.state);
  if (c.stopped) run.host.player.state = sim::play_state::STOPPED;
  if (c.restart) run.host.SendToMain(WM_USER, 0, sim::code::RESTART_PLAYER);
  run.host.SendToMain(WM_CLOSE, 0, 0);
  run.End();
  return run.host.ReadFile(run.SettingsFile());
}

TEST(Restore, TheSecondStartComesBackWhereTheFirstClosed) {
  for (const RestoreCase& c : RESTORE_CASES) {
    SCOPED_TRACE(std::string(c.name) + " (" + KindName(c.kind) + ")");
    const std::string settings = FirstRun(c);
    ASSERT_FALSE(settings.empty());

    PlayerRun run(c.kind);
    run.host.WriteFile(run.SettingsFile(), settings);
    session::FillPlaylist(run.host, c.secondEntries);
    run.host.player.position = c.reopenAt;
    run.host.player.volume = 150;
    ASSERT_TRUE(run.Start());
    run.host.Pump();

    EXPECT_EQ(2, run.host.player.position);
    EXPECT_EQ(c.wantState, run.host.player.state);
    EXPECT_EQ(c.wantTimeMs, run.host.player.timeMs);
    EXPECT_EQ(150, run.host.player.volume) << "the volume as it was before the start";
    std::vector<sim::Request> seeks = run.host.Requests(sim::code::JUMP_TO_TIME);
    if (c.seekTo != NO_SEEK) {
      ASSERT_EQ(1u, seeks.size());
      EXPECT_EQ(sim::Via::Posted, seeks[0].via);
      EXPECT_EQ(c.seekTo, long(seeks[0].wParam));
    } else {
      EXPECT_TRUE(seeks.empty()) << run.host.LogText();
    }
    run.End();
  }
}

}  // namespace
