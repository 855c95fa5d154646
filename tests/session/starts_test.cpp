// The player's own starts and stops through the real DLL, in both player
// models: started with files named on its command line, a quit another module
// refuses, a close while stopped on a long file, and a posted play meeting a
// player that already plays. Another module takes part as a subclass of the
// main window, beneath the plug-in's hook (loaded before it) or above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kept_store.h"
#include "log_match.h"
#include "session.h"
#include "state/settings.h"

using namespace session;
using namespace sim::play_state;

namespace {

const DWORD MODELS[] = {sim::PLAYER_5_666, sim::PLAYER_5_9};
const int MINUTE = 60000;

enum class Other { None, Before, After };
const Other ORDERS[] = {Other::None, Other::Before, Other::After};
const char* OrderName(Other other) {
  return other == Other::None ? "alone" : other == Other::Before ? "another module loaded before" : "another module loaded after";
}

// The other module: a subclass of the main window that may refuse the quit,
// and may play in its init.
struct OtherModule {
  WNDPROC beneath = nullptr;
  bool refusesQuit = false;
  bool playsInInit = false;
  int quitQuestions = 0;
} other;

LRESULT CALLBACK OtherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER && lParam == sim::code::HOOK_OK_TO_QUIT) {
    ++other.quitQuestions;
    if (other.refusesQuit) return 0;
  }
  return CallWindowProcW(other.beneath, window, message, wParam, lParam);
}

void InitOther(sim::Host& host) {
  other.beneath = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OtherProc)));
  if (!other.playsInInit) return;
  // The other module's request is not the plug-in's.
  const size_t at = host.log.size();
  host.SendToMain(WM_COMMAND, sim::command::PLAY, 0);
  if (at < host.log.size()) host.log.erase(host.log.begin() + long(at));
}

// The player's start with both modules in their order, then its step after the
// last init; nothing posted has run yet.
::testing::AssertionResult StartInOrder(PlayerRun& run, Other order) {
  if (order == Other::Before) InitOther(run.host);
  ::testing::AssertionResult started = run.Start();
  if (!started) return started;
  if (order == Other::After) InitOther(run.host);
  run.host.InitsDone();
  return started;
}

// The other module's subclass leaves the chain before the run's end (its own quit).
void RemoveOther(PlayerRun& run) {
  if (!other.beneath) return;
  if (IsWindow(run.host.mainWindow)) {
    // Only its own place is given back: above the hook, or beneath it (then the
    // hook forwards to it until the module is gone).
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC)) == OtherProc) {
      SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(other.beneath));
    } else {
      other.refusesQuit = false;
      return;  // beneath the hook: it stays, forwarding
    }
  }
  other = OtherModule();
}

std::vector<std::string> ListOf(const sim::Host& host) {
  std::vector<std::string> list;
  for (const std::wstring& file : host.player.playlist) list.push_back(sim::Narrow(file));
  return list;
}

// The requests by which the start puts a saved session back, any one of them.
bool RestoreRequested(const sim::Host& host, std::string* which) {
  for (const sim::Request& r : host.log) {
    bool restoring = false;
    if (r.message == WM_COMMAND) {
      long id = long(LOWORD(r.wParam));
      restoring = id == sim::command::PLAY || id == sim::command::PAUSE || id == sim::command::NEXT_ENTRY ||
                  id == sim::command::START_OF_LIST || id == sim::command::RANDOMISE_LIST;
    } else if (r.message == WM_USER) {
      long code = long(r.lParam);
      restoring = code == sim::code::SET_LIST_POSITION || code == sim::code::JUMP_TO_TIME ||
                  code == sim::code::SET_SHUFFLE || code == sim::code::CLEAR_PLAYLIST ||
                  code == sim::code::ADD_ENTRY || (code == sim::code::VOLUME && long(r.wParam) != sim::code::ASK_VOLUME);
    }
    if (restoring) {
      *which = sim::DescribeRequest(r, &host);
      return true;
    }
  }
  return false;
}

const wchar_t* const NAMED_A = L"C:\\downloads\\song.mp3";
const wchar_t* const NAMED_B = L"C:\\downloads\\other song.mp3";

// The saved session: entry 2 of 5 at 1:01, paused; with the list's length
// check passing for a list of `length`.
void WriteSession(PlayerRun& run, DWORD options, int length) {
  run.Set(L"options", long(options));
  run.Set(L"time_pos", 61000);
  run.Set(L"track", 2);
  run.Set(L"length", length);
  SetText(run.SettingsFile(), L"file_load", L"C:\\fixed\\content.mp3");
}

struct NamedCase {
  const char* name;
  const wchar_t* arguments;
  std::vector<std::string> list;
  DWORD options;
};

}  // namespace

// Opened with files, the player plays them from their start at its own volume,
// and nothing of the saved session is put back: not the entry, its time, the
// pause, the volume held at 0, a random entry, a shuffle, the content to load.
TEST(NamedFiles, ThePlayerPlaysThemAndTheStartStandsAside) {
  const DWORD RESTORING = OPTIONS_DEFAULT | OPT_RESTORE_PAUSED | OPT_WAS_PAUSED;
  const std::string A = sim::Narrow(NAMED_A), B = sim::Narrow(NAMED_B);
  const NamedCase cases[] = {
      {"one file", L"\"C:\\downloads\\song.mp3\"", {A}, RESTORING & ~DWORD(OPT_DELAY_AUTOPLAY)},
      {"two files", L"\"C:\\downloads\\song.mp3\" \"C:\\downloads\\other song.mp3\"", {A, B},
       RESTORING & ~DWORD(OPT_DELAY_AUTOPLAY)},
      {"with the delayed start", L"\"C:\\downloads\\song.mp3\"", {A}, RESTORING},
      {"with content to load", L"\"C:\\downloads\\song.mp3\"", {A}, RESTORING | OPT_LOAD_ON_START},
      {"a random entry, reshuffled, started paused", L"\"C:\\downloads\\song.mp3\" \"C:\\downloads\\other song.mp3\"",
       {A, B}, OPT_AUTOPLAY | OPT_RANDOM_FILE | OPT_RESHUFFLE | OPT_START_PAUSED | OPT_RANDOMISE_LIST},
      {"with a switch before them", L"/NEW \"C:\\downloads\\song.mp3\"", {A}, RESTORING},
  };
  for (DWORD version : MODELS) {
    for (const NamedCase& c : cases) {
      for (Other order : ORDERS) {
        for (bool otherPlays : {false, true}) {
          if (order == Other::None && otherPlays) continue;
          SCOPED_TRACE(sim::PlayerName(version) + ": " + c.name + ", " + OrderName(order) +
                       (otherPlays ? " that plays in its init" : ""));
          PlayerRun run;
          run.host.options.version = version;
          FillPlaylist(run.host, 5);  // the saved list, which the player does not load
          run.host.player.shuffle = true;
          WriteSession(run, c.options, int(c.list.size()));
          run.host.OpenWith(c.arguments);
          other.playsInInit = otherPlays;
          ASSERT_TRUE(StartInOrder(run, order));
          run.host.Pump();
          EXPECT_EQ(c.list, ListOf(run.host));
          EXPECT_EQ(0, run.host.player.position);
          EXPECT_EQ(PLAYING, run.host.player.state);
          EXPECT_EQ(0, run.host.player.timeMs) << "from its start";
          EXPECT_EQ(200, run.host.player.volume) << "at the player's own volume";
          EXPECT_TRUE(run.host.player.shuffle);
          std::string which;
          EXPECT_FALSE(RestoreRequested(run.host, &which)) << which;
          run.host.PlayFor(30000);
          EXPECT_EQ(30000, run.host.player.timeMs);
          RemoveOther(run);
          run.End();
          other = OtherModule();
        }
      }
    }
  }
}

// With /ADD, or switches alone, the player loads its saved list and the restore
// runs as before: the saved entry, paused, at its time.
TEST(NamedFiles, AddAndSwitchesAloneRestoreAsBefore) {
  for (DWORD version : MODELS) {
    for (const wchar_t* arguments : {L"/ADD \"C:\\downloads\\song.mp3\"", L"/NEW /CLASS=Other", L""}) {
      SCOPED_TRACE(sim::PlayerName(version) + ": [" + sim::Narrow(arguments) + "]");
      PlayerRun run;
      run.host.options.version = version;
      FillPlaylist(run.host, 5);
      const bool adds = arguments[1] == L'A';
      WriteSession(run, (OPTIONS_DEFAULT | OPT_RESTORE_PAUSED | OPT_WAS_PAUSED) & ~DWORD(OPT_CHECK_LENGTH), 5);
      run.host.player.position = 2;
      run.host.OpenWith(arguments);
      ASSERT_TRUE(StartInOrder(run, Other::None));
      run.host.Pump();
      EXPECT_EQ(adds ? 6u : 5u, run.host.player.playlist.size());
      EXPECT_EQ(2, run.host.player.position);
      EXPECT_EQ(PAUSED, run.host.player.state);
      EXPECT_EQ(61000, run.host.player.timeMs);
      EXPECT_EQ(200, run.host.player.volume);
      run.End();
    }
  }
}

namespace {
std::wstring Key(const PlayerRun& run, const wchar_t* key) {
  return run.host.ReadIni(run.SettingsFile(), L"Corvane", key);
}

bool WaitForTick(PlayerRun& run) {
  const int ticks = run.watch.Ticks();
  return run.host.PumpUntil([&] { return run.watch.Ticks() > ticks; }, 5000);
}
}  // namespace

// Another module refuses the quit: the player goes on, and so does the run. The
// refused close's save stays until the real close writes its own moment, and
// between the two the ticks and the live record run again; then the next start
// puts back the real close's time.
TEST(RefusedQuit, TheRunGoesOnAndTheRealCloseSaves) {
  const DWORD OPTIONS = (OPTIONS_DEFAULT | OPT_RESUME_AFTER_CRASH) & ~DWORD(OPT_DELAY_AUTOPLAY | OPT_CHECK_LENGTH);
  for (DWORD version : MODELS) {
    for (Other order : {Other::Before, Other::After}) {
      for (bool restart : {false, true}) {
        SCOPED_TRACE(sim::PlayerName(version) + ", " + OrderName(order) + (restart ? ", restart" : ", close"));
        std::string settings;
        {
          PlayerRun run;
          run.host.options.version = version;
          FillPlaylist(run.host, 5);
          run.Set(L"options", long(OPTIONS));
          run.Set(L"interval", 1);
          ASSERT_TRUE(StartInOrder(run, order));
          run.host.Pump();
          run.host.DoubleClick(1);
          run.host.PlayFor(50000);
          other.refusesQuit = true;
          EXPECT_FALSE(restart ? run.host.Restart() : run.host.Exit()) << "refused";
          ASSERT_TRUE(run.host.Running());
          EXPECT_EQ(L"50000", Key(run, L"time_pos")) << "what the refused close wrote";
          EXPECT_EQ(L"<missing>", Key(run, L"live_state"));

          run.host.DoubleClick(3);
          run.host.PlayFor(20000);
          ASSERT_TRUE(WaitForTick(run)) << "the ticks run again";
          EXPECT_NE(L"<missing>", Key(run, L"live_state")) << "the live record runs again";
          EXPECT_EQ(L"-1", Key(run, L"time_pos")) << "a tick writes the markers";

          other.refusesQuit = false;
          if (restart) run.host.SendToMain(WM_USER, 0, sim::code::RESTART_PLAYER);
          else run.host.SendToMain(WM_CLOSE, 0, 0);
          ASSERT_FALSE(IsWindow(run.host.mainWindow));
          EXPECT_EQ(L"20000", Key(run, L"time_pos"));
          EXPECT_EQ(L"<missing>", Key(run, L"live_state"));
          // The player's teardown before the quits: its window gone, no tick runs.
          const int ticks = run.watch.Ticks();
          const DWORD start = GetTickCount();
          bool quitTaken = false;
          while (GetTickCount() - start < 1500) {
            MSG msg;
            // The loop's end is taken with any filter: it is given back below.
            while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
              if (msg.message == WM_QUIT) quitTaken = true;
              else DispatchMessageW(&msg);
            }
            Sleep(20);
          }
          if (quitTaken) PostQuitMessage(0);
          EXPECT_EQ(ticks, run.watch.Ticks()) << "no tick after a close the player did not survive";
          ASSERT_TRUE(run.host.Exit());
          RemoveOther(run);
          run.End();
          other = OtherModule();
          settings = run.host.ReadFile(run.SettingsFile());
        }
        PlayerRun next;
        next.host.options.version = version;
        FillPlaylist(next.host, 5);
        next.host.player.position = 3;  // the player's own place at its exit
        next.host.WriteFile(next.SettingsFile(), PLAYER_INI + settings.substr(settings.find("[Corvane]")));
        ASSERT_TRUE(next.Start());
        next.host.Pump();
        EXPECT_EQ(3, next.host.player.position);
        EXPECT_EQ(20000, next.host.player.timeMs) << "the real close's moment";
        next.End();
      }
    }
  }
}

// The posted play meets a player that already plays: the player's own Play
// after the inits (/PLAY), the listener's before the posted steps ran, or
// another module's in its init. It plays on, and the saved entry goes on from
// its saved time: Play would have restarted it from 0.
TEST(PostedPlay, NeverRestartsWhatPlays) {
  enum class Who { PlaySwitch, Listener, OtherModule };
  struct Case {
    const char* name;
    Who who;
    bool delayed;
  } cases[] = {
      {"/PLAY", Who::PlaySwitch, false},
      {"/PLAY with the delayed start", Who::PlaySwitch, true},
      {"the listener presses Play before the posted steps", Who::Listener, false},
      {"the listener presses Play before the delayed start", Who::Listener, true},
      {"another module plays in its init", Who::OtherModule, false},
      {"another module plays in its init, the delayed start", Who::OtherModule, true},
  };
  for (DWORD version : MODELS) {
    for (const Case& c : cases) {
      for (Other order : {Other::Before, Other::After}) {
        if (c.who != Who::OtherModule && order == Other::After) continue;
        SCOPED_TRACE(sim::PlayerName(version) + ": " + c.name + (c.who == Who::OtherModule ? std::string(", ") + OrderName(order) : ""));
        PlayerRun run;
        run.host.options.version = version;
        FillPlaylist(run.host, 5);
        run.host.player.position = 2;  // the player's own place, which it puts back itself
        DWORD options = (OPTIONS_DEFAULT | OPT_WAS_PAUSED) & ~DWORD(OPT_DELAY_AUTOPLAY);
        if (c.delayed) options |= OPT_DELAY_AUTOPLAY;
        WriteSession(run, options, 5);
        if (c.who == Who::PlaySwitch) run.host.OpenWith(L"/PLAY");
        other.playsInInit = c.who == Who::OtherModule;
        ASSERT_TRUE(StartInOrder(run, c.who == Who::OtherModule ? order : Other::None));
        if (c.who == Who::Listener) {
          run.host.SendToMain(WM_COMMAND, sim::command::PLAY, 0);
          ASSERT_EQ(PLAYING, run.host.player.state);
        }
        run.host.Pump();
        EXPECT_EQ(2, run.host.player.position);
        EXPECT_EQ(PLAYING, run.host.player.state);
        EXPECT_EQ(61000, run.host.player.timeMs) << "from its saved time";
        EXPECT_EQ(200, run.host.player.volume);
        RemoveOther(run);
        run.End();
        other = OtherModule();
      }
    }
  }
}

namespace {
using kept_store::HEADER_1;
using kept_store::KeptByPath;
using kept_store::StorePath;

// Four books of 40 minutes; the run's settings and store carried from the last run.
void Books(PlayerRun& run, DWORD version) {
  run.host.options.version = version;
  FillPlaylist(run.host, 4);
  run.host.player.entryMs = 40 * MINUTE;
}

// What one run left for the next: the settings section and the store.
struct Left {
  std::string settings;
  std::string store;
};

void Carry(PlayerRun& run, const Left& left) {
  run.host.WriteFile(run.SettingsFile(), PLAYER_INI + left.settings.substr(left.settings.find("[Corvane]")));
  run.host.WriteFile(StorePath(run.host), left.store);
}
}  // namespace

// Stopped at the close, the player answers no time (-1): that is no time to
// restore, so the start that plays the entry again is not the restore's own,
// and the book goes on from its kept place less the rewind. A saved time of 0
// is no time either.
TEST(NoTimeToRestore, AKeptPlaceAppliesAtTheStart) {
  const DWORD OPTIONS = (OPTIONS_DEFAULT | OPT_REMEMBER_LONG_FILES) & ~DWORD(OPT_PLAY_IF_NOT_STOPPED | OPT_DELAY_AUTOPLAY);
  for (DWORD version : MODELS) {
    for (bool savedZero : {false, true}) {
      SCOPED_TRACE(sim::PlayerName(version) + (savedZero ? ": a saved time of 0" : ": a close while stopped"));
      Left left;
      {
        PlayerRun run;
        Books(run, version);
        run.Set(L"options", long(OPTIONS));
        ASSERT_TRUE(run.Start());
        run.host.Pump();
        run.host.DoubleClick(1);
        run.host.PlayFor(20 * MINUTE);
        run.host.SendToMain(WM_COMMAND, sim::command::STOP, 0);
        run.host.Pump();
        ASSERT_TRUE(run.host.Exit());
        EXPECT_EQ(L"-1", Key(run, L"time_pos"));
        run.End();
        left = {run.host.ReadFile(run.SettingsFile()), run.host.ReadFile(StorePath(run.host))};
      }
      if (savedZero) {
        size_t at = left.settings.find("time_pos=-1");
        ASSERT_NE(std::string::npos, at);
        left.settings.replace(at, 11, "time_pos=0");
      }
      PlayerRun next;
      Books(next, version);
      next.host.player.position = 1;
      Carry(next, left);
      ASSERT_TRUE(next.Start());
      next.host.Pump();
      EXPECT_EQ(1, next.host.player.position);
      EXPECT_EQ(PLAYING, next.host.player.state);
      EXPECT_EQ(20 * MINUTE - 5000, next.host.player.timeMs) << "from its kept place, less the rewind";
      EXPECT_EQ(1, next.host.CountRequests(sim::code::JUMP_TO_TIME)) << "one jump: the kept place's";
      next.End();
    }
  }
}

// After a close the player does not survive, a long file started before the
// player tears down (a module beneath the hook starts one as the close passes)
// gets no jump, and its leaving does not rewrite the store.
WNDPROC beneathStarter;
sim::Host* starting;
LRESULT CALLBACK StartsABookAtTheClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) starting->DoubleClick(2);
  return CallWindowProcW(beneathStarter, window, message, wParam, lParam);
}

TEST(AfterTheClose, ALongFileStartedThenNeitherJumpsNorIsKept) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    PlayerRun run;
    Books(run, version);
    run.Set(L"options", long(OPT_REMEMBER_LONG_FILES));
    run.host.WriteFile(StorePath(run.host), std::string(HEADER_1) + "600000\tC:\\music\\2.mp3\r\n");
    starting = &run.host;
    beneathStarter = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StartsABookAtTheClose)));
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    run.host.DoubleClick(1);
    run.host.PlayFor(12 * MINUTE);
    const std::string storeBefore = run.host.ReadFile(StorePath(run.host));
    run.host.ClearLog();
    ASSERT_TRUE(run.host.Exit());
    EXPECT_EQ(0, run.host.CountRequests(sim::code::JUMP_TO_TIME)) << "no jump for the book started after the close";
    const std::string store = run.host.ReadFile(StorePath(run.host));
    const std::map<std::wstring, int> kept = KeptByPath(run.host);
    EXPECT_EQ(720000, kept.count(L"C:\\music\\1.mp3") ? kept.at(L"C:\\music\\1.mp3") : -1)
        << "the close kept the book it left\n" << store;
    EXPECT_EQ(600000, kept.count(L"C:\\music\\2.mp3") ? kept.at(L"C:\\music\\2.mp3") : -1)
        << "the later book's place is as it was\n" << store;
    run.End();
    starting = nullptr;
  }
}

// A crash left a live record; the player is then opened with a file: it plays
// the file from its start, and the record is used up, not resumed.
TEST(NamedFiles, NoResumeAfterACrash) {
  const DWORD OPTIONS = (OPTIONS_DEFAULT | OPT_RESUME_AFTER_CRASH) & ~DWORD(OPT_DELAY_AUTOPLAY | OPT_CHECK_LENGTH);
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    std::string settings;
    {
      PlayerRun run;
      run.host.options.version = version;
      FillPlaylist(run.host, 5);
      run.Set(L"options", long(OPTIONS));
      run.Set(L"interval", 1);
      ASSERT_TRUE(run.Start());
      run.host.Pump();
      run.host.DoubleClick(2);
      run.host.PlayFor(61000);
      ASSERT_TRUE(WaitForTick(run));
      ASSERT_NE(L"<missing>", Key(run, L"live_state"));
      run.Crash();
      settings = run.host.ReadFile(run.SettingsFile());
    }
    PlayerRun next;
    next.host.options.version = version;
    FillPlaylist(next.host, 5);
    next.host.WriteFile(next.SettingsFile(), PLAYER_INI + settings.substr(settings.find("[Corvane]")));
    next.host.OpenWith(L"\"C:\\downloads\\song.mp3\"");
    ASSERT_TRUE(StartInOrder(next, Other::None));
    next.host.Pump();
    EXPECT_EQ(std::vector<std::string>{sim::Narrow(NAMED_A)}, ListOf(next.host));
    EXPECT_EQ(PLAYING, next.host.player.state);
    EXPECT_EQ(0, next.host.player.timeMs);
    std::string which;
    EXPECT_FALSE(RestoreRequested(next.host, &which)) << which;
    EXPECT_EQ(L"<missing>", Key(next, L"live_state")) << "used up";
    next.End();
  }
}

// Paused, the player's state does not move between ticks: the live record the
// refused close took away is kept again at the next tick all the same.
TEST(RefusedQuit, ThePausedPlayersLiveRecordComesBack) {
  const DWORD OPTIONS = (OPTIONS_DEFAULT | OPT_RESUME_AFTER_CRASH) & ~DWORD(OPT_DELAY_AUTOPLAY | OPT_CHECK_LENGTH);
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    PlayerRun run;
    run.host.options.version = version;
    FillPlaylist(run.host, 5);
    run.Set(L"options", long(OPTIONS));
    run.Set(L"interval", 1);
    ASSERT_TRUE(StartInOrder(run, Other::Before));
    run.host.Pump();
    run.host.DoubleClick(1);
    run.host.PlayFor(50000);
    run.host.SendToMain(WM_COMMAND, sim::command::PAUSE, 0);
    ASSERT_TRUE(WaitForTick(run));
    ASSERT_NE(L"<missing>", Key(run, L"live_state"));
    other.refusesQuit = true;
    EXPECT_FALSE(run.host.Exit());
    EXPECT_EQ(L"<missing>", Key(run, L"live_state"));
    ASSERT_TRUE(WaitForTick(run));
    EXPECT_NE(L"<missing>", Key(run, L"live_state")) << "kept again, though nothing moved";
    other.refusesQuit = false;
    RemoveOther(run);
    run.End();
    other = OtherModule();
  }
}
