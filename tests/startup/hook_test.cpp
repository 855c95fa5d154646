// The main-window hook of the real DLL: the delayed start, the repeated seek for
// ".wma" entries, the start-of-list override, and that every message reaches the
// player's procedure unchanged with its result handed back unchanged.
#include <gtest/gtest.h>

#include "log_match.h"
#include "session.h"
#include "state/settings.h"

using namespace expect;
using namespace session;

namespace {

const DWORD A = OPT_AUTOPLAY, R = OPT_RESTORE_POSITION, CL = OPT_CHECK_LENGTH, RF = OPT_RANDOM_FILE,
            PNS = OPT_PLAY_IF_NOT_STOPPED, WS = OPT_WAS_STOPPED, SOL = OPT_START_OF_LIST,
            DELAY = OPT_DELAY_AUTOPLAY, OOR = OPT_ONLY_ON_RESTART, FORCE = OPT_FORCE_FIRST_TRACK;

// Rows from the first request of the startup sequence on: what came before is
// the rest of the initialisation.
std::vector<sim::Request> FromSequenceStart(const sim::Host& host) {
  for (size_t i = 1; i < host.log.size(); ++i) {
    const sim::Request& r = host.log[i];
    if (r.message == WM_USER && r.lParam == VOLUME && long(r.wParam) == ASK_VOLUME) {
      return std::vector<sim::Request>(host.log.begin() + long(i) - 1, host.log.end());
    }
  }
  return {};
}

TEST(DelayedStart, OnePostBeforeTheHookThenTheSequenceInsideIt) {
  sim::Host host;
  FillPlaylist(host, 5);
  WriteSaved(host, {A | R | CL | DELAY, 83000, 2, 5});
  ASSERT_TRUE(Start(host));
  // Nothing of the restore has happened inside the initialisation.
  EXPECT_TRUE(FromSequenceStart(host).empty()) << host.LogText();
  EXPECT_NE(ClassProcOf(host.mainWindow), ProcOf(host.mainWindow));
  host.ClearLog();

  host.Pump();
  EXPECT_TRUE(LogMatches(host, {P(STARTUP_CODE, 0), S(GET_LIST_LENGTH), S(VOLUME, ASK_VOLUME), S(VOLUME, 0),
                                S(GET_PLAY_STATE), S(SET_LIST_POSITION, 2), SC(PLAY),
                                SC(PAUSE), S(GET_LIST_POSITION), S(GET_ENTRY_FILE, 2), P(JUMP_TO_TIME, 83000), P(STARTUP_CODE, 3), S(GET_PLAY_STATE), SC(PLAY),
                                P(VOLUME, 200)}));
  EXPECT_EQ(2, host.player.position);
  EXPECT_EQ(sim::play_state::PLAYING, host.player.state);
  EXPECT_EQ(83000, host.player.timeMs);

  // A second step 0 runs the sequence again.
  host.ClearLog();
  host.player.state = sim::play_state::STOPPED;
  PostMessageW(host.mainWindow, WM_USER, 0, StartupCode(host));
  host.Pump();
  EXPECT_TRUE(LogMatches(host, {P(STARTUP_CODE, 0), S(GET_LIST_LENGTH), S(VOLUME, ASK_VOLUME), S(VOLUME, 0),
                                S(GET_PLAY_STATE), S(SET_LIST_POSITION, 2), SC(PLAY),
                                SC(PAUSE), S(GET_LIST_POSITION), S(GET_ENTRY_FILE, 2), P(JUMP_TO_TIME, 83000), P(STARTUP_CODE, 3), S(GET_PLAY_STATE), SC(PLAY),
                                P(VOLUME, 200)}));
  host.Exit();
}

// Runs the loop until the chain's last step has reached the player, for half a
// second at most: a chain that posted its own step again would never end.
void PumpToTheChainsEnd(sim::Host& host) {
  const int code = StartupCode(host);
  host.PumpUntil(
      [&] {
        for (const sim::Request& r : host.log) {
          if (r.message == WM_USER && r.lParam == code && r.wParam == 2) return true;
        }
        return false;
      },
      500);
}

TEST(DelayedStart, WmaEntryChainsTheRepeatedSeek) {
  sim::Host host;
  host.player.playlist = {L"C:\\music\\a.mp3", L"C:\\music\\b.mp3", L"C:\\music\\Live.WMA"};
  WriteSaved(host, {A | R | CL | DELAY, 83000, 2, 3});
  ASSERT_TRUE(Start(host));
  host.ClearLog();
  PumpToTheChainsEnd(host);
  EXPECT_EQ(2, host.CountRequests(sim::code::JUMP_TO_TIME)) << "the start's seek and one repeat";
  EXPECT_TRUE(LogMatches(host, {P(STARTUP_CODE, 0), S(GET_LIST_LENGTH), S(VOLUME, ASK_VOLUME), S(VOLUME, 0),
                                S(GET_PLAY_STATE), S(SET_LIST_POSITION, 2), SC(PLAY),
                                SC(PAUSE), S(GET_LIST_POSITION), S(GET_ENTRY_FILE, 2), P(JUMP_TO_TIME, 83000), P(STARTUP_CODE, 3), S(GET_PLAY_STATE), SC(PLAY),
                                P(VOLUME, 200),
                                P(STARTUP_CODE, 1), S(GET_LIST_LENGTH), P(JUMP_TO_TIME, 83000), P(STARTUP_CODE, 2)}));
  host.Exit();
}

TEST(ImmediateStart, WmaEntryPostsStepOneAfterTheTail) {
  sim::Host host;
  host.player.playlist = {L"C:\\music\\a.mp3", L"C:\\music\\b.mp3", L"C:\\music\\Live.WMA"};
  WriteSaved(host, {A | R | CL, 83000, 2, 3});
  ASSERT_TRUE(Start(host));
  PumpToTheChainsEnd(host);
  std::vector<sim::Request> tail = FromSequenceStart(host);
  host.log = tail;
  EXPECT_TRUE(LogMatches(host, {S(GET_LIST_LENGTH), S(VOLUME, ASK_VOLUME), S(VOLUME, 0), S(GET_PLAY_STATE),
                                S(SET_LIST_POSITION, 2), SC(PLAY), SC(PAUSE), S(GET_LIST_POSITION),
                                S(GET_ENTRY_FILE, 2), P(JUMP_TO_TIME, 83000), P(STARTUP_CODE, 3), S(GET_PLAY_STATE), SC(PLAY), P(VOLUME, 200),
                                P(STARTUP_CODE, 1), S(GET_LIST_LENGTH),
                                P(JUMP_TO_TIME, 83000), P(STARTUP_CODE, 2)}));
  EXPECT_EQ(sim::play_state::PLAYING, host.player.state);
  EXPECT_EQ(83000, host.player.timeMs);
  host.Exit();
}

// Step 1 sent directly, after a start with the given saved state.
struct SeekCase {
  const char* name;
  Saved saved;
  int entries;
  bool posts;
};

const SeekCase SEEK_CASES[] = {
    {"lengths match", {A | R | CL, 83000, 2, 5}, 5, true},
    {"time 0 is no time to seek to", {A | R | CL, 0, 2, 5}, 5, false},
    {"time -1 is no time to seek to", {A | R | CL, -1, 2, 5}, 5, false},
    {"no length check", {A | R, 83000, 2, 9}, 5, true},
    {"length check failing", {A | R | CL, 83000, 2, 4}, 5, false},
    {"position not restored", {A | CL, 83000, 2, 5}, 5, false},
    {"random file", {A | R | RF, 83000, 2, 5}, 5, false},
    {"start of list", {A | R | SOL, 83000, 2, 5}, 5, false},
    {"empty list", {A | R, 83000, 0, 0}, 0, false},
    {"after the early exit for nothing captured", {A | R | OOR, 83000, -2, 5}, 5, true},
    {"stopped at the last save", {A | R | CL | PNS | WS, 83000, 2, 5}, 5, true},
};

TEST(RepeatedSeek, RereadsTheLengthAndPostsItsOwnDecision) {
  for (const SeekCase& c : SEEK_CASES) {
    SCOPED_TRACE(c.name);
    sim::Host host;
    FillPlaylist(host, c.entries);
    WriteSaved(host, c.saved);
    ASSERT_TRUE(Start(host));
    host.Pump();
    host.ClearLog();
    // Passed on to the player, which handles no registered code and answers 1.
    EXPECT_EQ(1, host.SendToMain(WM_USER, 1, StartupCode(host)));
    PumpToTheChainsEnd(host);
    std::vector<Row> want = {S(GET_LIST_LENGTH), S(STARTUP_CODE, 1)};
    if (c.posts) want.push_back(P(JUMP_TO_TIME, c.saved.time_pos));
    want.push_back(P(STARTUP_CODE, 2));
    EXPECT_TRUE(LogMatches(host, want));
    host.Exit();
  }
}

// The file's wait is a signed number; the sleep takes an unsigned count, so a
// negative one would block this thread for weeks and the test would time out.
TEST(RepeatedSeek, NegativeWaitIsNoWait) {
  for (int wait : {-1, -2147483647 - 1, 20}) {
    SCOPED_TRACE(wait);
    sim::Host host;
    FillPlaylist(host, 5);
    WriteSaved(host, {A | R | CL, 83000, 2, 5}, wait);
    ASSERT_TRUE(Start(host));
    host.Pump();
    host.ClearLog();
    host.SendToMain(WM_USER, 1, StartupCode(host));
    PumpToTheChainsEnd(host);
    EXPECT_TRUE(LogMatches(host, {S(GET_LIST_LENGTH), S(STARTUP_CODE, 1), P(JUMP_TO_TIME, 83000), P(STARTUP_CODE, 2)}));
    host.Exit();
  }
}

// The posted play's step: Play only for a player that does not play by then,
// which Play would restart; the step goes on to the player either way.
TEST(StartupSteps, ThePlayStepLeavesAPlayingPlayerAlone) {
  sim::Host host;
  FillPlaylist(host, 5);
  WriteSaved(host, {A | R | CL, 83000, 2, 5});
  ASSERT_TRUE(Start(host));
  host.Pump();
  ASSERT_EQ(sim::play_state::PLAYING, host.player.state);
  host.ClearLog();
  host.SendToMain(WM_USER, 3, StartupCode(host));
  host.Pump();
  EXPECT_TRUE(LogMatches(host, {S(GET_PLAY_STATE), S(STARTUP_CODE, 3)}));
  EXPECT_EQ(83000, host.player.timeMs);
  host.SendToMain(WM_COMMAND, PAUSE, 0);
  host.ClearLog();
  host.SendToMain(WM_USER, 3, StartupCode(host));
  host.Pump();
  EXPECT_TRUE(LogMatches(host, {S(GET_PLAY_STATE), SC(PLAY), S(STARTUP_CODE, 3)}));
  EXPECT_EQ(sim::play_state::PLAYING, host.player.state);
  EXPECT_EQ(83000, host.player.timeMs) << "un-paused where it was";
  host.Exit();
}

TEST(StartupSteps, OthersAreOnlyForwarded) {
  sim::Host host;
  FillPlaylist(host, 5);
  WriteSaved(host, {A | R | CL, 83000, 2, 5});
  ASSERT_TRUE(Start(host));
  host.Pump();
  for (WPARAM step : {WPARAM(2), WPARAM(4), WPARAM(0x7FFFFFFF), WPARAM(0xFFFFFFFF)}) {
    host.ClearLog();
    host.SendToMain(WM_USER, step, StartupCode(host));
    host.Pump();
    EXPECT_TRUE(LogMatches(host, {S(STARTUP_CODE, long(step))}));
  }
  host.Exit();
}

// The player reads the plug-in's name as narrow text: a module beside it that
// registers "c" (or makes the same mistake with a UTF-16 name starting with c)
// gets a code of its own, so its posts never rerun the startup sequence.
TEST(StartupMessage, AnotherModulesOneLetterNameIsAnotherCode) {
  sim::Host host;
  FillPlaylist(host, 5);
  WriteSaved(host, {A | R | CL | DELAY, 83000, 2, 5});
  ASSERT_TRUE(Start(host));
  host.Pump();
  ASSERT_NE(-1, StartupCode(host)) << "registered as \"corvane\"";
  for (const auto& registration : host.registrations) {
    if (registration.first == "corvane") EXPECT_FALSE(registration.second) << "the name goes as 8-bit text";
  }
  const LRESULT other = host.SendToMain(WM_USER, reinterpret_cast<WPARAM>("c"), REGISTER_NAME);
  EXPECT_NE(StartupCode(host), other);
  host.ClearLog();
  PostMessageW(host.mainWindow, WM_USER, 0, other);
  host.Pump();
  EXPECT_TRUE(LogMatches(host, {P(long(other), 0)})) << "only the player saw the other module's post";
  host.Exit();
}

struct StartOfListCase {
  const char* name;
  DWORD options;
  bool shuffle;
  WORD highWord;
  bool overridden;
};

const StartOfListCase START_OF_LIST_CASES[] = {
    {"shuffle on", FORCE, true, 0, true},
    {"shuffle on, from an accelerator", FORCE, true, 1, true},
    {"shuffle off", FORCE, false, 0, false},
    {"option clear", 0, true, 0, false},
};

TEST(StartOfList, PlaysTheFirstEntryWithShuffleOn) {
  for (const StartOfListCase& c : START_OF_LIST_CASES) {
    SCOPED_TRACE(c.name);
    sim::Host host;
    FillPlaylist(host, 5);
    WriteSaved(host, {c.options, 0, 3, 5});
    ASSERT_TRUE(Start(host));
    host.Pump();
    host.player.position = 3;
    host.player.shuffle = c.shuffle;
    host.ClearLog();
    EXPECT_EQ(0, host.SendToMain(WM_COMMAND, MAKEWPARAM(START_OF_LIST, c.highWord), 0));
    std::vector<Row> want = {SC(START_OF_LIST)};
    if (c.options & FORCE) want.push_back(S(GET_SHUFFLE));
    if (c.overridden) {
      want.push_back(S(SET_LIST_POSITION, 0));
      want.push_back(SC(PLAY));
    }
    EXPECT_TRUE(LogMatches(host, want));
    EXPECT_EQ(sim::play_state::PLAYING, host.player.state);
    if (c.overridden || !c.shuffle) {
      EXPECT_EQ(0, host.player.position);
    }
    host.Exit();
  }
}

// A procedure below the hook stands for the player's: it answers the probes
// itself and counts how they arrived.
struct Probe {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
};
const Probe* currentProbe;
int probeArrivals;
bool probeAltered;
WNDPROC playerProc;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (currentProbe && message == currentProbe->message) {
    if (wParam == currentProbe->wParam && lParam == currentProbe->lParam) {
      ++probeArrivals;
      return currentProbe->result;
    }
    // Requests the hook itself makes pass on to the player.
    if (message != WM_USER && message != WM_COMMAND) probeAltered = true;
  }
  return CallWindowProcW(playerProc, window, message, wParam, lParam);
}

TEST(Forwarding, EveryMessageOnceUnchangedWithTheResultUnchanged) {
  sim::Host host;
  FillPlaylist(host, 5);
  WriteSaved(host, {A | R | CL | DELAY | FORCE, 83000, 2, 5});
  playerProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProbeProc)));
  ASSERT_TRUE(Start(host));
  ASSERT_NE(ProbeProc, ProcOf(host.mainWindow));
  int code = StartupCode(host);
  host.player.shuffle = true;

  const Probe probes[] = {
      {WM_APP + 7, 0x12345678, LPARAM(0x9ABCDEF0), LRESULT(0x0BADF00D)},
      {WM_NULL, 0, 0, -1},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20), 0x7FFFFFFF},
      {WM_USER, 5, 4242, LRESULT(0x80000000)},
      {WM_USER, 0, code, 31},                    // the delayed start
      {WM_USER, 1, code, 32},                    // the repeated seek
      {WM_USER, 2, code, 33},
      {WM_COMMAND, MAKEWPARAM(START_OF_LIST, 1), 0, 34}, // the start-of-list override
      {WM_COMMAND, 40999, 0x1234, 35},           // a command the player does not know
      {WM_USER, 0, RESTART_PLAYER, 36},          // restart: the close path
      {WM_ENDSESSION, 0, LPARAM(ENDSESSION_LOGOFF), 37},
      {WM_ENDSESSION, 1, 0, 38},
      {WM_CLOSE, 0, 0, 39},                      // answered here: the window stays
      {WM_CLOSE, 0, 0, -40},                     // and again, after the close path
      {WM_APP + 7, 1, 2, 41},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.result);
    currentProbe = &probe;
    probeArrivals = 0;
    probeAltered = false;
    EXPECT_EQ(probe.result, host.SendToMain(probe.message, probe.wParam, probe.lParam));
    EXPECT_EQ(1, probeArrivals);
    EXPECT_FALSE(probeAltered);
    currentProbe = nullptr;
    // Everything posted, for half a second at most (the repeated seek's chain).
    host.PumpUntil([] { return true; }, 500);
  }
  // At the end of a Windows session the quit comes with the window alive.
  ASSERT_TRUE(host.EndSession());
  // The hook took itself out and left the procedure below it in place.
  EXPECT_EQ(ProbeProc, ProcOf(host.mainWindow));
}

// The end of a Windows session: the quit with the main window alive. The player
// never frees the module; freed here by hand, nothing of the plug-in holds it.
TEST(Quit, AtTheEndOfASessionRemovesTheHookAndNothingHoldsTheModule) {
  sim::Host host;
  FillPlaylist(host, 5);
  WriteSaved(host, {A | R | CL, 83000, 2, 5});
  ASSERT_TRUE(Start(host));
  host.Pump();
  EXPECT_NE(ClassProcOf(host.mainWindow), ProcOf(host.mainWindow));
  ASSERT_TRUE(host.EndSession());
  ASSERT_TRUE(IsWindow(host.mainWindow));
  EXPECT_EQ(ClassProcOf(host.mainWindow), ProcOf(host.mainWindow));
  EXPECT_NE(nullptr, GetModuleHandleW(L"gen_corvane.dll")) << "the player does not free it";
  host.Unload();
  EXPECT_EQ(nullptr, GetModuleHandleW(L"gen_corvane.dll"));
  // The player's own procedure answers directly again.
  host.ClearLog();
  EXPECT_EQ(LRESULT(host.options.version), host.SendToMain(WM_USER, 0, GET_VERSION));
  EXPECT_TRUE(LogMatches(host, {S(GET_VERSION)}));
}

// The normal exit: the quit after the main window is gone.
TEST(Quit, AfterTheWindowIsGoneNothingHoldsTheModule) {
  sim::Host host;
  WriteSaved(host, {A | R | CL, 83000, 2, 5});
  ASSERT_TRUE(Start(host));
  host.Pump();
  ASSERT_TRUE(host.Exit());
  ASSERT_FALSE(IsWindow(host.mainWindow));
  host.Unload();
  EXPECT_EQ(nullptr, GetModuleHandleW(L"gen_corvane.dll"));
}

TEST(Quit, AfterAnEarlyStopDoesNothing) {
  sim::HostOptions options;
  options.version = 0x504F;
  sim::Host host(options);
  ASSERT_TRUE(session::Load(host));
  EXPECT_EQ(1, host.Init());
  EXPECT_EQ(ClassProcOf(host.mainWindow), ProcOf(host.mainWindow));
  // The player frees it at once and never calls its quit.
  EXPECT_EQ(nullptr, GetModuleHandleW(L"gen_corvane.dll"));
  EXPECT_TRUE(host.Exit());
}

}  // namespace
