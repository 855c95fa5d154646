// The close path through the real DLL, end to end: what the player's window
// closing, Windows ending and the player's restart request leave in the
// settings file, and when; a session that does not end after all, a close
// before the delayed start has run, a quit without any close. Every run loads a
// fresh module, so each one has its own final-save latch.
#include <gtest/gtest.h>

#include "log_match.h"
#include "session.h"
#include "state/settings.h"

using namespace expect;
using namespace session;

namespace {

const DWORD A = OPT_AUTOPLAY, R = OPT_RESTORE_POSITION, RP = OPT_RESTORE_PAUSED, CL = OPT_CHECK_LENGTH,
            WP = OPT_WAS_PAUSED, OOR = OPT_ONLY_ON_RESTART, PNS = OPT_PLAY_IF_NOT_STOPPED,
            DELAY = OPT_DELAY_AUTOPLAY;
const FileKind KINDS[] = {FileKind::PlayerIni, FileKind::PrivateFile};

// The section a save writes, in file order, into a section the test began with
// "options", "time_pos", "track" and "length".
std::vector<std::wstring> SavedSection(DWORD options, int timePos, int track, int length) {
  return {L"options=" + std::to_wstring(options), L"time_pos=" + std::to_wstring(timePos),
          L"track=" + std::to_wstring(track),     L"length=" + std::to_wstring(length),
          L"interval=0",                          L"reg_class=",
          L"file_load=",                          L"save_sel=0"};
}

// A previous run's state: entry 3 at 1:01 of a list of five.
void WriteEarlierRun(PlayerRun& run, DWORD options) {
  run.Set(L"options", long(options));
  run.Set(L"time_pos", 61000);
  run.Set(L"track", 2);
  run.Set(L"length", 5);
}

// A previous run's state with the periodic save: entry 3 at 1:23 of a list of
// five, a tick every `interval` seconds (none for 0).
void WriteTimedRun(PlayerRun& run, DWORD options, int interval = 0) {
  run.Set(L"options", long(options));
  run.Set(L"time_pos", 83000);
  run.Set(L"track", 2);
  run.Set(L"length", 5);
  run.Set(L"interval", interval);
}

std::wstring Key(const PlayerRun& run, const wchar_t* key) {
  return run.host.ReadIni(run.SettingsFile(), L"Corvane", key);
}

bool PumpFor(sim::Host& host, DWORD ms) {
  return host.PumpUntil([] { return false; }, ms);
}

TEST(ClosePath, WritesTheCapturedStateBeforeThePlayerSeesTheClose) {
  for (FileKind kind : KINDS) {
    SCOPED_TRACE(KindName(kind));
    PlayerRun run(kind);
    session::FillPlaylist(run.host, 5);
    WriteEarlierRun(run, A | R | RP | CL);
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    // The user is on entry 2, paused at 1:35.
    run.host.player.position = 1;
    run.host.player.timeMs = 95000;
    run.host.player.state = sim::play_state::PAUSED;
    run.host.ClearLog();

    run.host.SendToMain(WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(run.host.mainWindow)) << "the player closed its window";
    EXPECT_TRUE(LogMatches(run.host, {S(GET_PLAY_TIME), S(GET_LIST_LENGTH), S(GET_PLAY_STATE)}));
    // Track -1: the next start takes the player's own position.
    const std::vector<std::wstring> saved = SavedSection(A | R | RP | CL | WP, 95000, -1, 5);
    ASSERT_EQ(1u, run.arrivals.size());
    EXPECT_EQ("close", run.arrivals[0].name);
    EXPECT_EQ(3u, run.arrivals[0].requestsBefore) << "captured before the message was passed on";
    EXPECT_EQ(saved, run.arrivals[0].section) << "written before the message was passed on";

    run.End();
    std::vector<std::wstring> afterQuit = saved;
    afterQuit.push_back(L"wa_cur_page=0");
    EXPECT_EQ(afterQuit, run.Section()) << "the quit writes the options page's tab and nothing else";
    if (kind == FileKind::PrivateFile) EXPECT_EQ(PLAYER_INI, run.host.ReadFile(run.host.iniFile));
  }
}

struct SequenceCase {
  const char* name;
  DWORD options;
  Message first;
  bool closeFollows;
  bool captures;
  int track;  // written by the first message
  // The player calls the quit inside the first message (the end of a Windows session).
  bool quitsInside;
  DWORD version = 0;  // the player's version; 0: the fixture's
};

// Neither a restart nor the end of a Windows session is followed by a close in
// the player: the restart destroys the window itself, the session's end quits.
// Only a session that did not end goes on to a close, which saves again.
const DWORD BASE = A | R | RP | CL;
const SequenceCase SEQUENCES[] = {
    {"restart", BASE, RESTART, false, true, -1, false},
    {"restart; only on restart", BASE | OOR, RESTART, false, true, 3, false},
    {"restart in safe mode", BASE, SAFE_MODE_RESTART, false, true, -1, false},
    {"restart in safe mode; only on restart", BASE | OOR, SAFE_MODE_RESTART, false, true, 3, false},
    // The first player that has it.
    {"restart in safe mode, player 5.64", BASE, SAFE_MODE_RESTART, false, true, -1, false, 0x5064},
    {"session not ending, then close", BASE, SESSION_NOT_ENDING, true, true, -1, false},
    {"session ending", BASE, SESSION_ENDING, false, true, -1, true},
    {"session not ending, then close; only on restart", BASE | OOR, SESSION_NOT_ENDING, true, false, -2, false},
    {"session ending; only on restart", BASE | OOR, SESSION_ENDING, false, false, -2, true},
    {"close alone; only on restart", BASE | OOR, CLOSE, false, false, -2, false},
};

TEST(ClosePath, EachCloseTypeMessageAsThePlayerSendsIt) {
  for (FileKind kind : KINDS) {
    for (const SequenceCase& c : SEQUENCES) {
      SCOPED_TRACE(std::string(KindName(kind)) + ": " + c.name);
      PlayerRun run(kind);
      if (c.version) run.host.options.version = c.version;
      session::FillPlaylist(run.host, 5);
      WriteEarlierRun(run, c.options);
      ASSERT_TRUE(run.Start());
      run.host.Pump();
      // Entry 4 of a list grown to six, paused at 1:35: a capture writes these,
      // the markers leave "options" and "length" as loaded.
      run.host.player.playlist.push_back(L"C:\\music\\added.mp3");
      run.host.player.position = 3;
      run.host.player.timeMs = 95000;
      run.host.player.state = sim::play_state::PAUSED;
      run.host.ClearLog();

      run.host.SendToMain(c.first.message, c.first.wParam, c.first.lParam);
      std::vector<Row> asked;
      if (c.captures) asked = {S(GET_PLAY_TIME), S(GET_LIST_LENGTH), S(GET_PLAY_STATE)};
      if (c.captures && (c.options & OOR)) asked.push_back(S(GET_LIST_POSITION));
      const size_t captureRequests = asked.size();
      if (c.first.message == WM_USER) asked.push_back(S(long(c.first.lParam)));  // the restart reaches the player
      if (c.quitsInside) asked.push_back(S(sim::code::REMOVE_PAGE, ANY));
      EXPECT_TRUE(LogMatches(run.host, asked));
      const std::vector<std::wstring> saved = c.captures ? SavedSection(c.options | WP, 95000, c.track, 6)
                                                         : SavedSection(c.options, -1, c.track, 5);
      std::vector<std::wstring> afterQuit = saved;
      afterQuit.push_back(L"wa_cur_page=0");
      EXPECT_EQ(c.quitsInside ? afterQuit : saved, run.Section());
      ASSERT_EQ(1u, run.arrivals.size());
      EXPECT_EQ(c.first.name, run.arrivals[0].name);
      EXPECT_EQ(captureRequests, run.arrivals[0].requestsBefore);
      EXPECT_EQ(saved, run.arrivals[0].section) << "written before the message was passed on";

      if (c.closeFollows) {
        // Another state, and the file taken away or replaced: a second save
        // would capture anew and write the file back.
        run.host.player.position = 4;
        run.host.player.timeMs = 12000;
        run.host.player.state = sim::play_state::PLAYING;
        const std::wstring file = run.SettingsFile();
        if (kind == FileKind::PrivateFile) {
          ASSERT_TRUE(DeleteFileW(file.c_str()));
        } else {
          WritePrivateProfileStringW(L"Corvane", nullptr, nullptr, file.c_str());
          WritePrivateProfileStringW(L"Corvane", L"sentinel", L"1", file.c_str());
        }
        run.host.ClearLog();
        run.host.SendToMain(WM_CLOSE, 0, 0);
        // The session went on: the real close saves what the user did since.
        std::vector<Row> again;
        if (c.captures) again = {S(GET_PLAY_TIME), S(GET_LIST_LENGTH), S(GET_PLAY_STATE)};
        EXPECT_TRUE(LogMatches(run.host, again));
        EXPECT_EQ(c.captures ? L"12000" : L"-1", run.host.ReadIni(file, L"Corvane", L"time_pos"));
        EXPECT_EQ(c.captures ? L"6" : L"5", run.host.ReadIni(file, L"Corvane", L"length"));
        // Paused when Windows asked, playing at the close: the next start plays.
        EXPECT_EQ(std::to_wstring(c.options), run.host.ReadIni(file, L"Corvane", L"options"));
        EXPECT_EQ(2u, run.arrivals.size());
      }
      run.End();
      // A restart or the end of a session is the only close-type message the
      // window sees: the player's exit that follows sends no WM_CLOSE.
      if (!c.closeFollows) EXPECT_EQ(1u, run.arrivals.size());
      if (kind == FileKind::PrivateFile) EXPECT_EQ(PLAYER_INI, run.host.ReadFile(run.host.iniFile));
    }
  }
}

// A close or a restart that the player's quit question vetoes (another plug-in
// answers 0) leaves the player up after the close's save, and the run goes on:
// when Windows then asks to end the session and does not, that save writes the
// moment as in any run (a capture, or, restoring only on restart, the markers),
// and the real close after it saves its own.
WNDPROC beneathVeto;
LRESULT CALLBACK VetoQuit(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER && lParam == sim::code::HOOK_OK_TO_QUIT) return 0;
  return CallWindowProcW(beneathVeto, window, message, wParam, lParam);
}

struct VetoCase {
  const char* name;
  DWORD options;
  bool restart;
  int track;  // what the vetoed close wrote
  const wchar_t* timeNotEnding;   // what the session not ending writes
  const wchar_t* trackNotEnding;
};
const VetoCase VETOED[] = {
    {"close", A | R | RP | CL, false, -1, L"12000", L"-1"},
    {"restart; only on restart", A | R | RP | CL | OOR, true, 1, L"-1", L"-2"},
};

TEST(ClosePath, AVetoedCloseThenASessionNotEndingSavesAsTheRunGoesOn) {
  for (const VetoCase& c : VETOED) {
    SCOPED_TRACE(c.name);
    PlayerRun run;
    session::FillPlaylist(run.host, 5);
    WriteEarlierRun(run, c.options);
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    run.host.player.position = 1;
    run.host.player.timeMs = 95000;
    run.host.player.state = sim::play_state::PAUSED;
    beneathVeto = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(VetoQuit)));
    EXPECT_FALSE(c.restart ? run.host.Restart() : run.host.Exit()) << "vetoed";
    ASSERT_TRUE(IsWindow(run.host.mainWindow));
    const std::vector<std::wstring> saved = SavedSection(c.options | WP, 95000, c.track, 5);
    EXPECT_EQ(saved, run.Section());

    run.host.player.timeMs = 12000;
    run.host.player.state = sim::play_state::PLAYING;
    run.host.ClearLog();
    run.host.SendToMain(SESSION_NOT_ENDING.message, SESSION_NOT_ENDING.wParam, SESSION_NOT_ENDING.lParam);
    if (c.restart) EXPECT_TRUE(LogMatches(run.host, {})) << "the markers, nothing captured";
    else EXPECT_TRUE(LogMatches(run.host, {S(GET_PLAY_TIME), S(GET_LIST_LENGTH), S(GET_PLAY_STATE)}));
    EXPECT_EQ(c.timeNotEnding, Key(run, L"time_pos"));
    EXPECT_EQ(c.trackNotEnding, Key(run, L"track"));
    SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(beneathVeto));
    run.host.player.timeMs = 33000;
    run.host.player.position = 3;
    ASSERT_TRUE(c.restart ? run.host.Restart() : run.host.Exit());
    EXPECT_EQ(L"33000", Key(run, L"time_pos")) << "the real close saves its own moment";
    EXPECT_EQ(c.restart ? L"3" : L"-1", Key(run, L"track"));
    run.End();
  }
}

// A player older than 5.64 has no restart in safe mode: a stray post of its code
// restarts nothing, so the run goes on and the real close still saves.
TEST(ClosePath, NoSafeModeRestartBefore564) {
  PlayerRun run;
  run.host.options.version = 0x5063;
  session::FillPlaylist(run.host, 5);
  WriteEarlierRun(run, BASE);
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  const std::vector<std::wstring> before = run.Section();
  run.host.player.position = 1;
  run.host.player.timeMs = 95000;
  run.host.player.state = sim::play_state::PAUSED;
  run.host.ClearLog();
  PostMessageW(run.host.mainWindow, WM_USER, 0, sim::code::RESTART_SAFE_MODE);
  run.host.Pump();
  EXPECT_TRUE(LogMatches(run.host, {P(sim::code::RESTART_SAFE_MODE, 0)})) << "nothing captured";
  EXPECT_EQ(before, run.Section());
  EXPECT_TRUE(run.host.Running());
  run.host.ClearLog();
  ASSERT_TRUE(run.host.Exit());
  EXPECT_TRUE(LogMatches(run.host, {S(GET_PLAY_TIME), S(GET_LIST_LENGTH), S(GET_PLAY_STATE)}));
  std::vector<std::wstring> afterQuit = SavedSection(BASE | WP, 95000, -1, 5);
  afterQuit.push_back(L"wa_cur_page=0");
  EXPECT_EQ(afterQuit, run.Section());
  run.End();
}

TEST(Uninstall, YesThenCloseAndQuitLeaveTheSectionGone) {
  for (FileKind kind : KINDS) {
    SCOPED_TRACE(KindName(kind));
    PlayerRun run(kind);
    session::FillPlaylist(run.host, 5);
    WriteEarlierRun(run, A | R | RP | CL);
    run.Set(L"wa_cur_page", 1);
    run.Set(L"interval", 1);  // the timer runs when the user answers
    ASSERT_TRUE(run.Start());
    run.host.Pump();

    run.host.boxAnswer = IDYES;
    EXPECT_EQ(0, run.host.Uninstall(run.host.mainWindow));
    ASSERT_EQ(1u, run.host.boxes.size());
    EXPECT_TRUE(run.Section().empty());
    const std::string settingsAfterRemoval = run.host.ReadFile(run.SettingsFile());
    EXPECT_EQ(PLAYER_INI, run.host.ReadFile(run.host.iniFile)) << "the player's own keys are left alone";

    run.host.player.position = 1;
    run.host.player.timeMs = 95000;
    run.host.player.state = sim::play_state::PAUSED;
    run.host.ClearLog();
    run.host.SendToMain(WM_CLOSE, 0, 0);
    EXPECT_TRUE(LogMatches(run.host, {})) << "nothing is captured for a save that cannot write";
    run.End();

    EXPECT_EQ(settingsAfterRemoval, run.host.ReadFile(run.SettingsFile()));
    EXPECT_EQ(PLAYER_INI, run.host.ReadFile(run.host.iniFile));
    for (const std::wstring& file : {run.SettingsFile(), run.host.iniFile}) {
      EXPECT_EQ(L"<missing>", run.host.ReadIni(file, L"Corvane", L"wa_cur_page"));
      EXPECT_TRUE(fixture::SectionLines(file, L"Corvane").empty());
    }
  }
}

// The close's final save made, the player's quit refused (another plug-in
// answers 0), and only then the uninstall's Yes: the quit that follows tells
// the options page's tab, whose write would put the section back.
TEST(Uninstall, ACloseThenYesThenTheQuitLeaveTheSectionGone) {
  for (FileKind kind : KINDS) {
    SCOPED_TRACE(KindName(kind));
    PlayerRun run(kind);
    session::FillPlaylist(run.host, 5);
    WriteEarlierRun(run, A | R | RP | CL);
    run.Set(L"wa_cur_page", 1);
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    beneathVeto = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(VetoQuit)));
    EXPECT_FALSE(run.host.Exit()) << "vetoed";
    ASSERT_FALSE(run.Section().empty()) << "the final save";

    run.host.boxAnswer = IDYES;
    EXPECT_EQ(0, run.host.Uninstall(run.host.mainWindow));
    EXPECT_TRUE(run.Section().empty());
    SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(beneathVeto));
    run.End();

    EXPECT_EQ(PLAYER_INI, run.host.ReadFile(run.host.iniFile)) << "the player's own keys are left alone";
    for (const std::wstring& file : {run.SettingsFile(), run.host.iniFile}) {
      EXPECT_EQ(L"<missing>", run.host.ReadIni(file, L"Corvane", L"wa_cur_page"));
      EXPECT_TRUE(fixture::SectionLines(file, L"Corvane").empty());
    }
  }
}

TEST(SessionNotEnding, SavesAndEndsNothing) {
  PlayerRun run;
  session::FillPlaylist(run.host, 5);
  WriteTimedRun(run, A | R | CL, 1);
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  run.host.player.timeMs = 95000;
  run.host.SendToMain(WM_ENDSESSION, 0, LPARAM(ENDSESSION_LOGOFF));
  EXPECT_EQ(L"95000", Key(run, L"time_pos")) << "saved as the close would capture it";
  // The timer goes on: every tick writes the not-captured markers again.
  const int ticks = run.watch.Ticks();
  EXPECT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() > ticks; }, 3000)) << "the timer was stopped";
  EXPECT_EQ(L"-1", Key(run, L"time_pos"));
  // The real close later captures again and latches.
  run.host.player.timeMs = 120000;
  run.host.SendToMain(WM_CLOSE, 0, 0);
  EXPECT_EQ(L"120000", Key(run, L"time_pos"));
}

// A close-type message before the posted start has run: the player's state is
// still its start-up state (stopped, time 0) and must not replace the saved one.
TEST(CloseBeforeTheDelayedStart, HandsTheSavedStateOnUnchanged) {
  const Message FIRST[] = {CLOSE, RESTART, SESSION_ENDING, SESSION_NOT_ENDING};
  for (const Message& first : FIRST) {
    SCOPED_TRACE(first.name);
    PlayerRun run;
    session::FillPlaylist(run.host, 5);
    const DWORD options = A | R | CL | PNS | DELAY;
    WriteTimedRun(run, options);
    ASSERT_TRUE(run.Start());
    run.host.SendToMain(first.message, first.wParam, first.lParam);
    EXPECT_EQ(std::to_wstring(options), Key(run, L"options")) << "no stopped bit from the player's start-up state";
    EXPECT_EQ(L"83000", Key(run, L"time_pos"));
    EXPECT_EQ(L"2", Key(run, L"track"));
    EXPECT_EQ(L"5", Key(run, L"length"));
  }
}

// Beneath the hook: another module whose answer to the quit question waits on a
// box of its own for a while (its modal loop runs what was posted), then lets
// the player quit.
WNDPROC playerBelow;
PlayerRun* asking;
std::vector<std::wstring> savedAtQuestion, savedAfterTheWait;
LRESULT CALLBACK AsksBeforeQuitting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER && lParam == sim::code::HOOK_OK_TO_QUIT) {
    savedAtQuestion = asking->Section();
    PumpFor(asking->host, 2500);
    savedAfterTheWait = asking->Section();
  }
  return CallWindowProcW(playerBelow, window, message, wParam, lParam);
}

// The start posted at initialisation arrives after the final save (during the
// quit question of a restart): it restores, but starts no ticks that would
// write the markers over the final save.
TEST(DelayedStartAfterTheFinalSave, StartsNoTimer) {
  PlayerRun run;
  session::FillPlaylist(run.host, 5);
  WriteTimedRun(run, A | R | CL | DELAY, 1);
  asking = &run;
  playerBelow = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AsksBeforeQuitting)));
  ASSERT_TRUE(run.Start());
  EXPECT_TRUE(run.host.Restart());
  EXPECT_EQ(2, run.host.player.position) << "the delayed start still ran";
  EXPECT_EQ(0, run.watch.Ticks());
  EXPECT_EQ(savedAtQuestion, savedAfterTheWait);
  asking = nullptr;
}

// No close-type message at all before the quit (an order of the test's own: the
// player always sends one first): the quit stops the timer, which the
// fixture's unload checks; the ticks would otherwise run code that is gone.
TEST(QuitWithoutClose, LeavesNoTimerBehind) {
  for (DWORD delay : {DWORD(0), DELAY}) {
    SCOPED_TRACE(delay ? "delayed start" : "immediate start");
    PlayerRun run;
    session::FillPlaylist(run.host, 5);
    WriteTimedRun(run, A | R | CL | delay, 1);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() > 0; }, 3000));
    const std::vector<std::wstring> beforeQuit = run.Section();
    run.host.QuitAlone();
    run.End();
    PumpFor(run.host, 1500);
    std::vector<std::wstring> afterQuit = beforeQuit;
    afterQuit.push_back(L"wa_cur_page=0");
    EXPECT_EQ(afterQuit, run.Section()) << "nothing but the tab was written after the quit";
  }
}

}  // namespace
