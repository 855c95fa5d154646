// The periodic save of the real DLL against the close path and the delayed
// autoplay, through a real message loop: a tick a second, waits bounded, ticks
// counted as this thread's loop takes the window-less timer messages.
#include <gtest/gtest.h>

#include "log_match.h"
#include "session.h"
#include "state/settings.h"

using namespace expect;
using namespace session;

namespace {

const DWORD A = OPT_AUTOPLAY, R = OPT_RESTORE_POSITION, CL = OPT_CHECK_LENGTH, OOR = OPT_ONLY_ON_RESTART;
const DWORD WAIT_MS = 5000;
// Longer than one period of the timer: a timer that still ran would tick.
const DWORD SILENCE_MS = 2500;

// Every tick asks the player for its full save ("save playlist and settings"), one request a tick.
void WriteTimerSettings(PlayerRun& run) {
  run.Set(L"interval", 1);
  run.Set(L"save_sel", 2);
}

struct SavedPair {
  int timePos;
  int track;
};

struct TimerCloseCase {
  const char* name;
  DWORD options;
  SavedPair byTick;   // the player on entry 4, playing at 0:30
  SavedPair byClose;  // the player on entry 2, paused at 1:35
};

const TimerCloseCase TIMER_CLOSE_CASES[] = {
    {"ticks write the markers, the close the state", A | R | CL, {-1, -2}, {95000, -1}},
    {"only on restart: ticks capture, the close writes the markers", A | R | CL | OOR, {30000, 3}, {-1, -2}},
};

TEST(SaveTimer, TicksUntilTheCloseStopsIt) {
  for (const TimerCloseCase& c : TIMER_CLOSE_CASES) {
    SCOPED_TRACE(c.name);
    PlayerRun run;
    session::FillPlaylist(run.host, 5);
    run.Set(L"options", long(c.options));
    run.Set(L"time_pos", 61000);
    run.Set(L"track", 2);
    run.Set(L"length", 5);
    WriteTimerSettings(run);
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    auto saved = [&](const wchar_t* key) { return run.host.ReadIni(run.SettingsFile(), L"Corvane", key); };

    run.host.player.position = 3;
    run.host.player.timeMs = 30000;
    run.host.player.state = sim::play_state::PLAYING;
    const int saves = run.host.CountRequests(SAVE_PLAYLIST_AND_SETTINGS);
    auto savedAgain = [&] { return run.host.CountRequests(SAVE_PLAYLIST_AND_SETTINGS) > saves; };
    ASSERT_TRUE(run.host.PumpUntil(savedAgain, WAIT_MS));
    EXPECT_EQ(std::to_wstring(c.byTick.timePos), saved(L"time_pos"));
    EXPECT_EQ(std::to_wstring(c.byTick.track), saved(L"track"));

    run.host.player.position = 1;
    run.host.player.timeMs = 95000;
    run.host.player.state = sim::play_state::PAUSED;
    run.host.SendToMain(WM_CLOSE, 0, 0);
    EXPECT_EQ(std::to_wstring(c.byClose.timePos), saved(L"time_pos"));
    EXPECT_EQ(std::to_wstring(c.byClose.track), saved(L"track"));

    // With the section gone, any later tick would show as keys written back;
    // the quit, which follows once the player's loop ends, writes the tab alone.
    WritePrivateProfileStringW(L"Corvane", nullptr, nullptr, run.SettingsFile().c_str());
    const int ticks = run.watch.Ticks();
    const std::vector<std::wstring> tabOnly = {L"wa_cur_page=0"};
    auto written = [&] { return !run.Section().empty() && run.Section() != tabOnly; };
    EXPECT_FALSE(run.host.PumpUntil([&] { return run.watch.Ticks() > ticks || written(); }, SILENCE_MS));
    EXPECT_EQ(ticks, run.watch.Ticks()) << "the timer still ran after the close";
    EXPECT_EQ(tabOnly, run.Section());
    run.End();
  }
}

// Takes only timer messages off this thread's queue, for `ms`: whatever else was
// posted (the delayed start) stays queued.
void RunTimersOnly(DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_TIMER);
  }
}

// A tick may fall inside a sequence being compared; its request is the timer's.
void WithoutTicks(sim::Host& host) {
  std::vector<sim::Request> kept;
  for (const sim::Request& r : host.log) {
    if (!(r.message == WM_USER && r.lParam == SAVE_PLAYLIST_AND_SETTINGS)) kept.push_back(r);
  }
  host.log = kept;
}

bool StepQueued(const PlayerRun& run, WPARAM step) {
  MSG msg;
  return PeekMessageW(&msg, run.host.mainWindow, WM_USER, WM_USER, PM_NOREMOVE) && msg.wParam == step &&
         msg.lParam == session::StartupCode(run.host);
}

TEST(DelayedAutoplay, TheTimerStartsWithStepZeroAndOnlyOnce) {
  PlayerRun run;
  session::FillPlaylist(run.host, 5);
  WriteTimerSettings(run);  // the options stay at their default, delayed autoplay among them
  const std::vector<std::wstring> before = run.Section();
  ASSERT_TRUE(run.Start());

  RunTimersOnly(SILENCE_MS);
  EXPECT_EQ(0, run.watch.Ticks()) << "a timer ran before the delayed start";
  EXPECT_EQ(0, run.host.CountRequests(SAVE_PLAYLIST_AND_SETTINGS));
  EXPECT_EQ(before, run.Section());
  ASSERT_TRUE(StepQueued(run, 0));

  run.host.ClearLog();
  run.host.Pump();
  WithoutTicks(run.host);
  EXPECT_TRUE(LogMatches(run.host, {P(STARTUP_CODE, 0), S(GET_LIST_LENGTH), S(VOLUME, ASK_VOLUME), S(VOLUME, 0),
                                    S(GET_PLAY_STATE), S(SET_LIST_POSITION, 0),
                                    SC(PLAY), SC(PAUSE), S(GET_SHUFFLE), S(GET_LIST_POSITION), S(GET_ENTRY_FILE, 0),
                                    P(STARTUP_CODE, 3), S(GET_PLAY_STATE), SC(PLAY),
                                    P(VOLUME, 200)}));
  ASSERT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() >= 1; }, WAIT_MS));
  ASSERT_EQ(1u, run.watch.Ids().size());
  const UINT_PTR timer = run.watch.Ids()[0];

  // Step 0 once more: the sequence runs again (the player is playing now), the
  // timer stays the one it was.
  run.host.ClearLog();
  run.host.SendToMain(WM_USER, 0, session::StartupCode(run.host));
  run.host.Pump();
  WithoutTicks(run.host);
  EXPECT_TRUE(LogMatches(run.host, {S(GET_LIST_LENGTH), S(VOLUME, ASK_VOLUME), S(VOLUME, 0), S(GET_PLAY_STATE),
                                    S(GET_SHUFFLE), S(GET_LIST_POSITION), S(GET_ENTRY_FILE, 0),
                                    S(STARTUP_CODE, 0), P(STARTUP_CODE, 3), S(GET_PLAY_STATE),
                                    P(VOLUME, 200)}));
  run.host.ClearLog();
  const int ticks = run.watch.Ticks();
  // Two timers of one period would both have ticked by the fourth tick.
  ASSERT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() >= ticks + 4; }, 3 * WAIT_MS));
  EXPECT_EQ(std::vector<UINT_PTR>{timer}, run.watch.Ids());
  EXPECT_EQ(run.watch.Ticks() - ticks, run.host.CountRequests(SAVE_PLAYLIST_AND_SETTINGS)) << "one save a tick";
  run.End();
}

}  // namespace
