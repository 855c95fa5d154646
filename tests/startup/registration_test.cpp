// Codes the player hands out for registered names, through the real DLL in a
// player that misbehaves where the plug-in must not trust it: registration
// codes in the player's own range, for the plug-in's own message and for the
// library's lookup, and a lookup that answers another process's window.
#include <gtest/gtest.h>

#include "log_match.h"
#include "other_process.h"
#include "player_tap.h"
#include "session.h"
#include "state/settings.h"

using namespace expect;
using namespace session;

namespace {

const DWORD A = OPT_AUTOPLAY, R = OPT_RESTORE_POSITION, CL = OPT_CHECK_LENGTH, DELAY = OPT_DELAY_AUTOPLAY,
            LOAD = OPT_LOAD_ON_START;

// A previous run's state: entry 3 at 1:23 of a list of five.
void WriteEarlierRun(PlayerRun& run, DWORD options, int interval = 0) {
  run.Set(L"options", long(options));
  run.Set(L"time_pos", 83000);
  run.Set(L"track", 2);
  run.Set(L"length", 5);
  run.Set(L"interval", interval);
}

// A player that answers the registration of "corvane" with one of its own
// codes: nothing is the plug-in's message, its ordinary request of that code
// is only passed on, and the delayed start runs at once.
TEST(LowRegistrationCode, NoMessageIsTakenForTheOwnOne) {
  // Codes of the player's own, up to the highest below the registered ones.
  for (int code : {int(sim::code::GET_VERSION), int(sim::code::GET_PLAY_STATE), int(sim::code::REGISTER_NAME) - 1}) {
    SCOPED_TRACE(fixture::CodesText({code}));
    PlayerRun run;
    session::FillPlaylist(run.host, 5);
    run.host.options.misbehave.registrationAnswers["corvane"] = code;
    WriteEarlierRun(run, A | R | CL | DELAY, 1);
    ASSERT_TRUE(run.Start());
    for (const sim::Request& r : run.host.log) {
      EXPECT_FALSE(r.via == sim::Via::Posted && r.message == WM_USER && r.lParam == code && r.wParam == 0)
          << "the start was posted as code " << code;
    }
    run.host.Pump();
    EXPECT_EQ(2, run.host.player.position) << "the start ran all the same";
    EXPECT_EQ(83000, run.host.player.timeMs);
    // The user moved on; then another component posts that request of the
    // player's. Taken for the plug-in's own, it would restore the saved state
    // over the user's: another entry and a seek.
    run.host.player.position = 4;
    run.host.player.timeMs = 12000;
    run.host.ClearLog();
    PostMessageW(run.host.mainWindow, WM_USER, 0, code);
    run.host.Pump();
    EXPECT_TRUE(LogMatches(run.host, {P(code, 0)})) << "the player's request was only passed on";
    EXPECT_EQ(4, run.host.player.position);
    EXPECT_EQ(12000, run.host.player.timeMs) << "no seek";
    EXPECT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() > 0; }, 3000)) << "the timer runs";
  }
}

// A player that answers the registration of "LibraryGetWnd" with one of its
// own codes: that code is never sent as the lookup, and there is no library.
TEST(LibraryLookup, ALowRegistrationCodeIsNeverSent) {
  // Codes of the player's own, up to the highest below the registered ones.
  for (int code : {int(sim::code::CLEAR_PLAYLIST), int(sim::code::GET_VERSION), int(sim::code::REGISTER_NAME) - 1}) {
    SCOPED_TRACE(fixture::CodesText({code}));
    PlayerRun run;
    run.host.options.misbehave.registrationAnswers["LibraryGetWnd"] = code;
    run.Set(L"options", long(LOAD));
    session::SetText(run.SettingsFile(), L"file_load", L"?genre = \"jazz\"");
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    for (const sim::Request& r : run.host.log) {
      EXPECT_FALSE(r.message == WM_USER && r.lParam == code && r.wParam == WPARAM(-1))
          << "the lookup was sent as code " << code;
    }
    EXPECT_TRUE(run.host.library.queries.empty());
  }
}

// The lookup answers a window of another process (as an unrelated request
// would after a low code): the query record, full of pointers into this
// process, must not go there.
TEST(LibraryLookup, AWindowOfAnotherProcessIsNoLibrary) {
  const wchar_t* const CLASS = L"CorvaneForeignLibrary";
  fixture::OtherProcess other;
  ASSERT_TRUE(other.Start(L"startup_foreign_window.exe", CLASS));
  HWND foreign = FindWindowW(CLASS, nullptr);
  ASSERT_NE(nullptr, foreign);
  {
    PlayerRun run;
    run.host.options.misbehave.library.lookupAnswer = reinterpret_cast<LRESULT>(foreign);
    run.Set(L"options", long(LOAD));
    session::SetText(run.SettingsFile(), L"file_load", L"?genre = \"jazz\"");
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    EXPECT_TRUE(run.host.player.playlist.empty());
    EXPECT_TRUE(run.host.library.queries.empty());
  }
  EXPECT_EQ(0u, other.Finish()) << "library requests that reached the other process";
}

}  // namespace
