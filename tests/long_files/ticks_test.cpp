// The follow's own ticks, driven in-process with the hook on the simulated
// player's main window: the test moves the player's clock and fires each tick
// itself, every 2 s of play as the timer gives them, so that every bound is met
// exactly. Built once for each player model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kept_store.h"
#include "linked.h"
#include "player_tap.h"
#include "session.h"
#include "startup/hook.h"
#include "state/long_files.h"
#include "state/run.h"
#include "state/settings.h"
#include "state/test_seams.h"

using namespace kept_store;

namespace {

const int MINUTE = 60000;
const int BOOK_MS = 40 * MINUTE;
const int TICK_MS = 2000;

sim::HostOptions Model() {
  sim::HostOptions options;
  options.version = PLAYER_MODEL;
  return options;
}

// A freshly loaded module's follow on a player with four books, the option on.
struct Follower {
  fixture::LinkedPlugin plugin;
  sim::Host& host;
  explicit Follower(int entryMs = BOOK_MS) : plugin(Model()), host(plugin.host) {
    ResetRun();
    ResetKeptPositions();
    ResetLongFiles();
    // Only the ticks this test fires.
    SetLongFileTickPeriod(USER_TIMER_MAXIMUM);
    session::FillPlaylist(host, 4);
    host.player.entryMs = entryMs;
    ChooseSettingsFile();
    Settings().OptionFlags = OPT_REMEMBER_LONG_FILES;
    ReportRunEvent(RUN_START_RAN);
  }
  ~Follower() {
    QuitLongFiles();
    RemoveMainWindowHook();
  }
  void Start() {
    LoadLongFiles();
    InstallMainWindowHook();
  }
  std::wstring Entry(int index) const { return host.player.playlist[index]; }
  void Play(int index) { session::Play(host, index); }
  void Command(int command) {
    host.SendToMain(WM_COMMAND, WPARAM(command), 0);
    host.Pump();
  }
  void Seek(int ms) { host.SendToMain(WM_USER, WPARAM(ms), sim::code::JUMP_TO_TIME); }
  void Tick() { OnLongFileTick(nullptr, WM_TIMER, LongFileTimer(), 0); }
  // `ms` of play, a tick after every 2 s of it and at its end.
  void Listen(int ms) {
    for (int done = 0; done < ms; done += TICK_MS) {
      host.PlayFor(std::min(TICK_MS, ms - done));
      Tick();
    }
  }
  void Stop(int lastTimeMs, int fullstop) {
    sim::StopRecord record = {lastTimeMs, fullstop};
    host.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&record), sim::code::STOPPED_PLAYING);
  }
};

}  // namespace

// Ten minutes of play from the start: a write at each full minute, none between.
TEST(LongFileTicks, APlaceWrittenEveryMinuteOfPlay) {
  Follower f;
  f.Start();
  f.Play(0);
  std::vector<int> written;
  for (int second = 2; second <= 600; second += 2) {
    f.Listen(TICK_MS);
    int kept = KeptAt(f.host, f.Entry(0));
    if (kept >= 0 && (written.empty() || written.back() != kept)) written.push_back(kept);
  }
  std::vector<int> minutes;
  for (int m = 1; m <= 10; ++m) minutes.push_back(m * MINUTE);
  EXPECT_EQ(minutes, written);
}

// Each tick asks the play time once; the length only while it is not known.
TEST(LongFileTicks, ATickAsksThePlayTimeOnly) {
  Follower f;
  f.Start();
  f.Play(0);
  f.host.PlayFor(TICK_MS);
  f.host.ClearLog();
  f.Tick();
  EXPECT_EQ(fixture::CodesText({sim::code::GET_PLAY_TIME}), fixture::CodesText(fixture::SentCodes(f.host)));
  EXPECT_FALSE(StoreExists(f.host));
}

// A pause is written once, a tick or two into it; the ticks after it write
// nothing, for nothing changed (the file deleted after the write stays away).
TEST(LongFileTicks, APauseIsWrittenOnce) {
  Follower f;
  f.Start();
  f.Play(0);
  f.Listen(45000);
  EXPECT_FALSE(StoreExists(f.host)) << "45 s of play: no minute yet";
  f.Command(sim::command::PAUSE);
  f.Tick();
  EXPECT_EQ(45000, KeptAt(f.host, f.Entry(0))) << "the time stood still since the last tick";
  ASSERT_TRUE(DeleteFileW(StorePath(f.host).c_str()));
  for (int i = 0; i < 5; ++i) f.Tick();
  EXPECT_FALSE(StoreExists(f.host)) << "no write while nothing changes";
  // Played on, the next write is a minute past the pause's.
  f.Command(sim::command::PAUSE);
  f.Listen(58000);
  EXPECT_FALSE(StoreExists(f.host));
  f.Listen(TICK_MS);
  EXPECT_EQ(105000, KeptAt(f.host, f.Entry(0)));
}

// Where a pause is written: never in the first 30 seconds, never in the end
// margin, and only for a long file.
TEST(LongFileTicks, ThePausesThatAreWritten) {
  const struct {
    const char* name;
    int lengthMs;
    int pausedAt;
    bool written;
  } cases[] = {
      {"29.999 s in", BOOK_MS, 29999, false},
      {"30 s in", BOOK_MS, 30000, true},
      {"exactly 60 s before the end", BOOK_MS, BOOK_MS - 60000, true},
      {"59.999 s before the end", BOOK_MS, BOOK_MS - 59999, false},
      {"a file of 19 minutes", 19 * MINUTE, 5 * MINUTE, false},
      {"a file of 20 minutes", 20 * MINUTE, 5 * MINUTE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Follower f(c.lengthMs);
    f.Start();
    f.Play(0);
    f.Seek(c.pausedAt);
    f.Command(sim::command::PAUSE);
    f.Tick();
    f.Tick();
    EXPECT_EQ(c.written ? c.pausedAt : -1, KeptAt(f.host, f.Entry(0)));
  }
}

// A kept place is not replaced by a periodic write in the first 30 seconds
// (the listener went back to the start), nor forgotten by one in the end margin
// (the listener skipped to the end): only a real leaving settles it.
TEST(LongFileTicks, APeriodicWriteNeverReplacesAKeptPlaceWithTheStartOrTheEnd) {
  for (int to : {10000, BOOK_MS - 50000}) {
    SCOPED_TRACE(to);
    Follower f;
    WriteStore(f.host, "600000\tC:\\music\\0.mp3\n");
    f.Start();
    f.Play(0);
    ASSERT_EQ(595000, f.host.player.timeMs);
    f.Seek(to);
    f.Listen(18000);
    f.Command(sim::command::PAUSE);
    f.Tick();
    f.Tick();
    EXPECT_EQ(600000, KeptAt(f.host, f.Entry(0)));
  }
  // Past the first 30 seconds the place moved back is the listener's: written.
  Follower f;
  WriteStore(f.host, "600000\tC:\\music\\0.mp3\n");
  f.Start();
  f.Play(0);
  f.Seek(10000);
  f.Listen(22000);
  EXPECT_EQ(30000, KeptAt(f.host, f.Entry(0))) << "the first tick from 30 s on";
}

// The file's start at its kept place is where its hearing begins: no write
// until a minute past it; a stop settles it whatever the ticks wrote.
TEST(LongFileTicks, AHearingFromAKeptPlace) {
  Follower f;
  WriteStore(f.host, "600000\tC:\\music\\0.mp3\n");
  f.Start();
  f.Play(0);
  f.Command(sim::command::PAUSE);
  f.Tick();
  f.Tick();
  EXPECT_EQ(600000, KeptAt(f.host, f.Entry(0))) << "paused where it began: nothing changed";
  f.Command(sim::command::PAUSE);
  f.Listen(58000);
  EXPECT_EQ(600000, KeptAt(f.host, f.Entry(0)));
  f.Listen(TICK_MS);
  EXPECT_EQ(655000, KeptAt(f.host, f.Entry(0)));
  f.Listen(7000);
  f.Command(sim::command::STOP);
  EXPECT_EQ(662000, KeptAt(f.host, f.Entry(0)));
}

// The end-of-list record with 0 and no end of file before it: the time the
// player told last decides, as at any end.
TEST(LongFileTicks, AStopRecordOfZeroIsJudgedByTheTimeToldLast) {
  const struct {
    const char* name;
    int lastTold;  // -1: no tick came
    int fullstop;
    int kept;
  } cases[] = {
      {"far from the end, the list's end", 20 * MINUTE, 2, 20 * MINUTE},
      {"far from the end, advancing", 20 * MINUTE, 1, 20 * MINUTE},
      {"far from the end, a stop", 20 * MINUTE, 0, 20 * MINUTE},
      {"within the end margin", BOOK_MS - 30000, 2, -1},
      {"nothing told: left as it was", -1, 2, 600000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Follower f;
    WriteStore(f.host, "600000\tC:\\music\\0.mp3\n");
    f.Start();
    f.Play(0);
    if (c.lastTold >= 0) {
      f.Seek(c.lastTold);
      f.Tick();
    }
    f.Stop(0, c.fullstop);
    EXPECT_EQ(c.kept, KeptAt(f.host, f.Entry(0)));
    EXPECT_EQ(0u, LongFileTimer()) << "settled: no more ticks";
  }
}

// An input that tells the length only some way in: the ticks ask again until
// it is known, and the file is then a long one when it is left.
TEST(LongFileTicks, ALateLengthIsAskedAgain) {
  Follower f;
  f.host.player.lengthLateMs = 9000;
  f.Start();
  f.Play(0);
  f.host.ClearLog();
  f.Listen(10000);
  const std::vector<sim::Request> asked = f.host.Requests(sim::code::GET_PLAY_TIME);
  int lengths = 0;
  for (const sim::Request& r : asked) lengths += r.wParam == 1 ? 1 : 0;
  EXPECT_EQ(5, lengths) << "asked at each tick until the answer at 10 s";
  f.host.ClearLog();
  f.Listen(10000);
  EXPECT_EQ(5u, f.host.Requests(sim::code::GET_PLAY_TIME).size()) << "known: the time alone";
  f.host.PlayFor(11 * MINUTE);
  f.Play(2);
  EXPECT_EQ(20000 + 11 * MINUTE, KeptAt(f.host, f.Entry(0)));
}

// The timer runs while a file is followed: from its start to its leaving, and
// not after the quit.
TEST(LongFileTicks, TheTimerRunsOnlyWhileAFileIsFollowed) {
  Follower f;
  f.Start();
  EXPECT_EQ(0u, LongFileTimer());
  f.Play(0);
  EXPECT_NE(0u, LongFileTimer());
  f.Command(sim::command::STOP);
  EXPECT_EQ(0u, LongFileTimer());
  f.Play(1);
  EXPECT_NE(0u, LongFileTimer());
  // The option off: a tick finds nothing to follow and ends the timer.
  Settings().OptionFlags = 0;
  f.Tick();
  EXPECT_EQ(0u, LongFileTimer());
  Settings().OptionFlags = OPT_REMEMBER_LONG_FILES;
  f.Play(2);
  EXPECT_NE(0u, LongFileTimer());
  QuitLongFiles();
  EXPECT_EQ(0u, LongFileTimer());
}
