// Faults found by reading the code, each through the real DLL in a player that
// misbehaves where the plug-in must not trust it: a session that does not end
// after all, a close before the delayed start has run, a quit without any close,
// registration codes in the player's own range, a library lookup that answers
// another process's window, INI paths longer than a path or empty, and texts
// cut in the middle of a character.
#include <gtest/gtest.h>

#include "base/host_codes.h"
#include "log_match.h"
#include "other_process.h"
#include "run.h"
#include "session.h"
#include "state/settings.h"

using namespace expect;
using namespace run;

namespace {

const DWORD A = OPT_AUTOPLAY, R = OPT_RESTORE_POSITION, CL = OPT_CHECK_LENGTH, PNS = OPT_PLAY_IF_NOT_STOPPED,
            WS = OPT_WAS_STOPPED, DELAY = OPT_DELAY_AUTOPLAY, LOAD = OPT_LOAD_ON_START;

// A previous run's state: entry 3 at 1:23 of a list of five.
void WriteEarlierRun(PlayerRun& run, DWORD options, int interval = 0) {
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

TEST(SessionNotEnding, SavesAndEndsNothing) {
  PlayerRun run;
  session::FillPlaylist(run.host, 5);
  WriteEarlierRun(run, A | R | CL, 1);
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
    WriteEarlierRun(run, options);
    ASSERT_TRUE(run.Start());
    run.host.SendToMain(first.message, first.wParam, first.lParam);
    EXPECT_EQ(std::to_wstring(options), Key(run, L"options")) << "no stopped bit from the player's start-up state";
    EXPECT_EQ(L"83000", Key(run, L"time_pos"));
    EXPECT_EQ(L"2", Key(run, L"track"));
    EXPECT_EQ(L"5", Key(run, L"length"));
  }
}

// Beneath the hook: a player that stays up at its restart request, which the
// real one never does (it destroys the window the start was posted to).
WNDPROC playerBelow;
LRESULT CALLBACK StaysUpAtRestart(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER && lParam == HC_RESTART) return 0;
  return CallWindowProcW(playerBelow, window, message, wParam, lParam);
}

// The start posted at initialisation arrives after the final save (a restart
// request handled first, in that odd player): it restores, but starts no ticks
// that would write the markers over the final save.
TEST(DelayedStartAfterTheFinalSave, StartsNoTimer) {
  PlayerRun run;
  session::FillPlaylist(run.host, 5);
  WriteEarlierRun(run, A | R | CL | DELAY, 1);
  playerBelow = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaysUpAtRestart)));
  ASSERT_TRUE(run.Start());
  run.host.SendToMain(WM_USER, 0, HC_RESTART);
  const std::vector<std::wstring> saved = run.Section();
  PumpFor(run.host, 2500);
  EXPECT_EQ(2, run.host.player.position) << "the delayed start still ran";
  EXPECT_EQ(0, run.watch.Ticks());
  EXPECT_EQ(saved, run.Section());
}

// No close-type message at all before the quit (an order of the test's own: the
// player always sends one first): the quit stops the timer, which the
// fixture's unload checks; the ticks would otherwise run code that is gone.
TEST(QuitWithoutClose, LeavesNoTimerBehind) {
  for (DWORD delay : {DWORD(0), DELAY}) {
    SCOPED_TRACE(delay ? "delayed start" : "immediate start");
    PlayerRun run;
    session::FillPlaylist(run.host, 5);
    WriteEarlierRun(run, A | R | CL | delay, 1);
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

// A player that answers the registration of "corvane" with one of its own
// codes: nothing is the plug-in's message, its ordinary request of that code
// is only passed on, and the delayed start runs at once.
TEST(LowRegistrationCode, NoMessageIsTakenForTheOwnOne) {
  // Codes of the player's own, up to the highest below the registered ones.
  for (int code : {int(sim::code::GET_VERSION), int(sim::code::GET_PLAY_STATE), int(sim::code::REGISTER_NAME) - 1}) {
    SCOPED_TRACE(code);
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
  for (int code : {101, 0, 65535}) {
    SCOPED_TRACE(code);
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

// The player's INI path as long as its wide answer can be, past what the
// platform's profile services take: the settings never go to a file named by a
// cut of it, nor to the files of garbage names those services write for such a
// path, and the player's file is left as it was.
TEST(SettingsFile, HoldsAnyPathThePlayerGives) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  PlayerRun run;
  // The stray files such a path makes the profile services write go to the
  // current folder: the player's folder here, where they are counted.
  ASSERT_TRUE(SetCurrentDirectoryW(run.host.iniDirectory.c_str()));
  const std::wstring longFile = run.host.iniDirectory + L"\\" + std::wstring(240, L'w') + L".ini";
  ASSERT_GT(longFile.size(), 260u);
  ASSERT_LT(longFile.size(), 520u);
  run.host.WriteFile(longFile, "[Winamp]\r\nvolume=200\r\n");
  ASSERT_TRUE(fixture::Exists(longFile)) << "the platform takes paths this long";
  run.host.options.misbehave.pathAnswers[sim::code::GET_INI_FILE] = longFile;
  ASSERT_TRUE(run.Start());
  run.host.SendToMain(WM_CLOSE, 0, 0);
  run.End();
  EXPECT_EQ("[Winamp]\r\nvolume=200\r\n", run.host.ReadFile(longFile));
  // Only the two INI files are in the folder: nothing under a cut name.
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((run.host.iniDirectory + L"\\*").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  int files = 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  EXPECT_EQ(2, files);
  SetCurrentDirectoryW(previous);
}

// An empty INI folder names no private file; without that the path would be
// the root of the current drive, where another program's corvane.ini may lie.
TEST(SettingsFile, AnEmptyFolderMeansNoPrivateFile) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
  const std::wstring atRoot = L"C:\\corvane.ini";
  const std::string rootBytes = "[Corvane]\r\noptions=7\r\n";
  {
    PlayerRun run;
    run.host.WriteFile(atRoot, rootBytes);
    run.host.options.misbehave.pathAnswers[sim::code::GET_INI_FOLDER] = L"";
    ASSERT_TRUE(run.Start());
    run.host.SendToMain(WM_CLOSE, 0, 0);
    EXPECT_EQ(L"2603", Key(run, L"options")) << "the player's INI holds the settings";
    EXPECT_EQ(rootBytes, run.host.ReadFile(atRoot));
  }
  DeleteFileW(atRoot.c_str());
  SetCurrentDirectoryW(previous);
}

// Texts that fill their buffers with a surrogate pair across the last place:
// loaded, and so written back, without the half pair.
TEST(Cuts, NeverSplitACharacter) {
  PlayerRun run(FileKind::PrivateFile);
  const std::wstring pair = L"\xD83D\xDE00";
  const std::wstring regClass = std::wstring(REG_CLASS_CAPACITY - 2, L'a') + pair;
  const std::wstring fileLoad = std::wstring(FILE_LOAD_CAPACITY - 2, L'b') + pair;
  std::wstring text = L"\xFEFF[Corvane]\r\noptions=2603\r\nreg_class=" + regClass + L"\r\nfile_load=" + fileLoad + L"\r\n";
  run.host.WriteFile(run.SettingsFile(), std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  // The caption of the plug-in's boxes, from a pack's description of 254
  // characters and a pair.
  run.host.options.languagePack[34] = std::wstring(254, L'c') + pair + L"%s";
  ASSERT_TRUE(run.Start());
  run.host.boxAnswer = IDNO;
  run.host.Uninstall(run.host.mainWindow);
  ASSERT_EQ(1u, run.host.boxes.size());
  EXPECT_EQ(std::wstring(254, L'c'), run.host.boxes[0].caption);
  run.host.SendToMain(WM_CLOSE, 0, 0);
  EXPECT_EQ(std::wstring(REG_CLASS_CAPACITY - 2, L'a'), Key(run, L"reg_class"));
  EXPECT_EQ(std::wstring(FILE_LOAD_CAPACITY - 2, L'b'), Key(run, L"file_load"));
}

}  // namespace
