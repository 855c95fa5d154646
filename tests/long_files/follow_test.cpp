// Following a long file through the real DLL in both player models: the option
// taken at once from the options page, the place written while the file plays
// so that a crash loses at most a minute, an end that is no real end, and a
// length the input tells late. The follow's timer is the DLL's own, with its
// real period: where a test needs a tick it pumps the loop until one came.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "kept_store.h"
#include "page.h"
#include "resources/resource.h"
#include "session.h"
#include "state/settings.h"

using namespace kept_store;

namespace {

const DWORD MODELS[] = {sim::PLAYER_5_666, sim::PLAYER_5_9};
const int MINUTE = 60000;
const int BOOK_MS = 40 * MINUTE;
// A few of the follow's ticks, with room for a loaded machine.
const DWORD TICK_WAIT_MS = 8000;

sim::HostOptions Model(DWORD version) {
  sim::HostOptions options;
  options.version = version;
  return options;
}

std::wstring Entry(const sim::Host& host, int index) { return host.player.playlist[index]; }

void Books(sim::Host& host) {
  session::FillPlaylist(host, 4);
  host.player.entryMs = BOOK_MS;
}

using session::Play;

void Command(sim::Host& host, int command) {
  host.SendToMain(WM_COMMAND, WPARAM(command), 0);
  host.Pump();
}

// Pumps the loop until the store keeps `ms` for `path`.
bool WaitForKept(sim::Host& host, const std::wstring& path, int ms) {
  return host.PumpUntil([&] { return KeptAt(host, path) == ms; }, TICK_WAIT_MS);
}

// A player with four books; the plug-in started with `options`.
struct Listener {
  sim::Host host;
  Listener(DWORD version, DWORD options) : host(Model(version)) {
    Books(host);
    session::SetNumber(host, L"options", long(options));
  }
  ::testing::AssertionResult Start() { return session::StartAndPump(host); }
};

}  // namespace

// Turned on in the options while a book plays, at the page's Apply (the tab
// left, or the Preferences closed): the store is loaded then, the book is not
// moved, and it is kept when left.
TEST(LongFilesFollow, TurnedOnWhileABookPlays) {
  const struct {
    const char* name;
    void (*apply)(options_test::OptionsPage& page);
  } applies[] = {
      {"the other tab", [](options_test::OptionsPage& page) { page.Select(options_test::Tab::Autoplay); }},
      {"the Preferences closed", [](options_test::OptionsPage& page) { ASSERT_TRUE(page.host.ClosePrefs()); }},
  };
  for (DWORD version : MODELS) {
    for (const auto& apply : applies) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", " << apply.name);
      options_test::OptionsPage page(true, Model(version));
      page.Set(L"options", 0);
      Books(page.host);
      WriteStore(page.host, "300000\tC:\\music\\1.mp3\n500000\tC:\\music\\2.mp3\n");
      ASSERT_TRUE(page.Open(options_test::Tab::Extra));
      Play(page.host, 1);
      page.host.PlayFor(10 * MINUTE);
      page.Click(IDC_REMEMBER_LONG_FILES);
      ASSERT_TRUE(page.Checked(IDC_REMEMBER_LONG_FILES));
      apply.apply(page);
      EXPECT_EQ(10 * MINUTE, page.host.player.timeMs) << "no jump: it is already playing";
      EXPECT_EQ(0, page.host.CountRequests(sim::code::JUMP_TO_TIME));
      page.host.PlayFor(2 * MINUTE);
      Play(page.host, 2);
      EXPECT_EQ(12 * MINUTE, KeptAt(page.host, Entry(page.host, 1))) << "followed from the Apply";
      EXPECT_EQ(495000, page.host.player.timeMs) << "the store was loaded at the Apply";
      page.ClosePlayer();
      EXPECT_EQ(long(OPT_REMEMBER_LONG_FILES), long(page.SavedOptions()));
    }
  }
}

// Turned off while a book plays: not one more read or write, at its leaving
// nor at the next start of a kept file; the store stays as it is.
TEST(LongFilesFollow, TurnedOffStopsEveryReadAndWrite) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    options_test::OptionsPage page(true, Model(version));
    page.Set(L"options", long(OPT_REMEMBER_LONG_FILES));
    Books(page.host);
    WriteStore(page.host, "500000\tC:\\music\\2.mp3\n");
    const std::string before = page.host.ReadFile(StorePath(page.host));
    ASSERT_TRUE(page.Open(options_test::Tab::Extra));
    Play(page.host, 1);
    page.host.PlayFor(10 * MINUTE);
    page.Click(IDC_REMEMBER_LONG_FILES);
    ASSERT_TRUE(page.host.ClosePrefs());
    page.host.PlayFor(5 * MINUTE);
    Play(page.host, 2);
    EXPECT_EQ(0, page.host.player.timeMs) << "no jump";
    page.host.PlayFor(10 * MINUTE);
    Command(page.host, sim::command::STOP);
    page.ClosePlayer();
    EXPECT_EQ(before, page.host.ReadFile(StorePath(page.host)));
  }
}

// A crash 80 s into a book: the place written at its first minute is where the
// next start goes on (less the rewind); a crash in a pause, the pause's place.
TEST(LongFilesFollow, ACrashLosesAtMostAMinute) {
  for (DWORD version : MODELS) {
    for (bool paused : {false, true}) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << (paused ? ", in a pause" : ", playing"));
      std::string store;
      {
        session::PlayerRun run;
        run.host.options.version = version;
        Books(run.host);
        run.Set(L"options", long(OPT_REMEMBER_LONG_FILES));
        ASSERT_TRUE(run.Start());
        run.host.Pump();
        Play(run.host, 0);
        if (paused) {
          run.host.PlayFor(45000);
          Command(run.host, sim::command::PAUSE);
          EXPECT_TRUE(WaitForKept(run.host, Entry(run.host, 0), 45000)) << "the pause written";
        } else {
          run.host.PlayFor(MINUTE);
          EXPECT_TRUE(WaitForKept(run.host, Entry(run.host, 0), MINUTE)) << "the first minute written";
          run.host.PlayFor(20000);
        }
        run.Crash();
        store = run.host.ReadFile(StorePath(run.host));
      }
      session::PlayerRun next;
      next.host.options.version = version;
      Books(next.host);
      next.Set(L"options", long(OPT_REMEMBER_LONG_FILES));
      next.host.WriteFile(StorePath(next.host), store);
      ASSERT_TRUE(next.Start());
      next.host.Pump();
      Play(next.host, 0);
      EXPECT_GE(next.host.player.timeMs, 13000);
      EXPECT_EQ(paused ? 40000 : 55000, next.host.player.timeMs);
    }
  }
}

// Where the input ends a book decides whether it was its end: within 60 s of
// the length the book is forgotten, before that its place is kept.
TEST(LongFilesFollow, OnlyARealEndForgetsTheFile) {
  const struct {
    const char* name;
    int endsAt;  // the input gives up there; 0: a stray end of file at 20 minutes, then Stop
    int kept;
  } cases[] = {
      {"an end 10 minutes before the length", BOOK_MS - 10 * MINUTE, BOOK_MS - 10 * MINUTE},
      {"an end 61 s before the length", BOOK_MS - 61000, BOOK_MS - 61000},
      {"an end exactly 60 s before the length", BOOK_MS - 60000, BOOK_MS - 60000},
      {"an end 59 s before the length", BOOK_MS - 59000, -1},
      {"an end of file, then a stop with its time far from the length", 0, 20 * MINUTE},
  };
  for (DWORD version : MODELS) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", " << c.name);
      Listener l(version, OPT_REMEMBER_LONG_FILES);
      WriteStore(l.host, "600000\tC:\\music\\0.mp3\n");
      ASSERT_TRUE(l.Start());
      Play(l.host, 0);
      if (c.endsAt) {
        l.host.player.endsEarlyAtMs[Entry(l.host, 0)] = c.endsAt;
        l.host.PlayFor(BOOK_MS);
        EXPECT_EQ(1, l.host.player.position) << "the player moved on";
      } else {
        l.host.PlayTo(20 * MINUTE);
        l.host.SendToMain(sim::END_OF_FILE_MESSAGE, 0, 0);
        Command(l.host, sim::command::STOP);
      }
      EXPECT_EQ(c.kept, KeptAt(l.host, Entry(l.host, 0)));
      ASSERT_TRUE(l.host.Exit());
    }
  }
}

// A player whose stop record carries 0 for a file left by Stop: the time read
// as the Stop command passed is the place.
TEST(LongFilesFollow, AStopRecordOfZeroKeepsTheTimeOfTheStopCommand) {
  static WNDPROC playerProc;
  // Beneath the plug-in's hook: the player's input has lost its time by the record.
  struct Beneath {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_COMMAND && LOWORD(wParam) == sim::command::STOP) sim::Current()->player.timeMs = 0;
      return CallWindowProcW(playerProc, window, message, wParam, lParam);
    }
  };
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    Listener l(version, OPT_REMEMBER_LONG_FILES);
    playerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(l.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Beneath::Proc)));
    ASSERT_TRUE(l.Start());
    Play(l.host, 1);
    l.host.PlayFor(12 * MINUTE);
    Command(l.host, sim::command::STOP);
    EXPECT_NE(l.host.playbackEvents.end(),
              std::find(l.host.playbackEvents.begin(), l.host.playbackEvents.end(), "sent stopped playing {0, 0}"));
    EXPECT_EQ(12 * MINUTE, KeptAt(l.host, Entry(l.host, 1)));
    ASSERT_TRUE(l.host.Exit());
  }
}

// An input that tells the length only 5 s into the file: the follow's ticks ask
// again, and the book left by a double-click is kept.
TEST(LongFilesFollow, ABookWithALateLengthIsKept) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    Listener l(version, OPT_REMEMBER_LONG_FILES);
    l.host.player.lengthLateMs = 5000;
    ASSERT_TRUE(l.Start());
    Play(l.host, 1);
    l.host.PlayFor(20000);
    // A tick with the length known by then.
    const size_t before = l.host.Requests(sim::code::GET_PLAY_TIME).size();
    ASSERT_TRUE(l.host.PumpUntil([&] { return l.host.Requests(sim::code::GET_PLAY_TIME).size() > before; },
                                 TICK_WAIT_MS));
    l.host.PlayFor(12 * MINUTE);
    Play(l.host, 2);
    EXPECT_EQ(20000 + 12 * MINUTE, KeptAt(l.host, Entry(l.host, 1)));
    ASSERT_TRUE(l.host.Exit());
  }
}

// The player's quit with no close before it, while a book is followed: the
// follow's timer ends with it (PlayerRun's end finds every timer that ticked gone).
TEST(LongFilesFollow, TheQuitEndsTheTimer) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    session::PlayerRun run;
    run.host.options.version = version;
    Books(run.host);
    run.Set(L"options", long(OPT_REMEMBER_LONG_FILES));
    ASSERT_TRUE(run.Start());
    Play(run.host, 0);
    ASSERT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() > 0; }, TICK_WAIT_MS));
    run.host.QuitAlone();
    run.End();
  }
}
