// Remembering the position in long files, through the real DLL in both player
// models: every way the player leaves a file, the bounds of what is kept, the
// jump back at the next start, the startup restore left alone, and nothing at
// all read or written with the option off.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "kept_store.h"
#include "session.h"
#include "state/settings.h"

using namespace session;

namespace {

const DWORD MODELS[] = {sim::PLAYER_5_666, sim::PLAYER_5_9};
// No autoplay, no restore: the listener starts every file.
const DWORD REMEMBER = OPT_REMEMBER_LONG_FILES;
const int MINUTE = 60000;
const int BOOK_MS = 40 * MINUTE;

sim::HostOptions Model(DWORD version) {
  sim::HostOptions options;
  options.version = version;
  return options;
}

// Fixtures are in the first format, which is read as ever: no date (the least rewind), no length.
using kept_store::KeptByPath;
using kept_store::StoreExists;
using kept_store::StorePath;
using kept_store::WriteStore;

std::wstring Entry(const sim::Host& host, int index) { return host.player.playlist[index]; }

// A player with four books, the plug-in started with `options`.
struct Listener {
  sim::Host host;
  explicit Listener(DWORD version, DWORD options = REMEMBER, int entryMs = BOOK_MS) : host(Model(version)) {
    FillPlaylist(host, 4);
    host.player.entryMs = entryMs;
    SetNumber(host, L"options", long(options));
  }
  ::testing::AssertionResult Start() { return session::StartAndPump(host); }
  void Play(int index) { session::Play(host, index); }
  void Listen(int ms) { host.PlayFor(ms); }
  void Command(int command) {
    host.SendToMain(WM_COMMAND, WPARAM(command), 0);
    host.Pump();
  }
};

enum class Leave { Stop, Next, DoubleClickOther, Close, EndSession, Restart };
struct LeaveCase {
  const char* name;
  Leave how;
};

void LeaveBy(Listener& l, Leave how) {
  switch (how) {
    case Leave::Stop: l.Command(sim::command::STOP); break;
    case Leave::Next: l.Command(sim::command::NEXT_ENTRY); break;
    case Leave::DoubleClickOther: l.Play(2); break;
    case Leave::Close: ASSERT_TRUE(l.host.Exit()); break;
    case Leave::EndSession: ASSERT_TRUE(l.host.EndSession()); break;
    case Leave::Restart: ASSERT_TRUE(l.host.Restart()); break;
  }
}

}  // namespace

TEST(LongFiles, EveryWayOfLeavingKeepsTheTime) {
  const LeaveCase cases[] = {{"stop", Leave::Stop},
                             {"next", Leave::Next},
                             {"another entry double-clicked", Leave::DoubleClickOther},
                             {"close", Leave::Close},
                             {"end of session", Leave::EndSession},
                             {"restart", Leave::Restart}};
  for (DWORD version : MODELS) {
    for (const LeaveCase& c : cases) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", " << c.name);
      Listener l(version);
      ASSERT_TRUE(l.Start());
      l.Play(1);
      l.Listen(12 * MINUTE + 345);
      LeaveBy(l, c.how);
      std::map<std::wstring, int> kept = KeptByPath(l.host);
      EXPECT_EQ(1u, kept.size());
      EXPECT_EQ(12 * MINUTE + 345, kept[Entry(l.host, 1)]);
      if (l.host.Running()) ASSERT_TRUE(l.host.Exit());
      EXPECT_EQ(12 * MINUTE + 345, KeptByPath(l.host)[Entry(l.host, 1)]) << "the exit keeps it";
    }
  }
}

// What leaving at a time makes of a file, by its length and the setting.
TEST(LongFiles, OnlyLongFilesLeftPartWayAreKept) {
  const struct {
    const char* name;
    int entryMs;
    int minutesSetting;  // 0: not in the file
    int leftAt;
    bool kept;
    LRESULT lengthAnswer;  // non-zero: code 105 answers this, whatever it is asked
  } cases[] = {
      {"a long file left in the middle", BOOK_MS, 0, 20 * MINUTE, true},
      {"left 30 s in", BOOK_MS, 0, 30000, true},
      {"left before 30 s", BOOK_MS, 0, 29000, false},
      {"left 61 s before its end", BOOK_MS, 0, BOOK_MS - 61000, true},
      {"left exactly 60 s before its end", BOOK_MS, 0, BOOK_MS - 60000, true},
      {"left within 60 s of its end", BOOK_MS, 0, BOOK_MS - 59000, false},
      {"a file of 19 minutes", 19 * MINUTE, 0, 5 * MINUTE, false},
      {"a file of exactly 20 minutes", 20 * MINUTE, 0, 5 * MINUTE, true},
      {"19 minutes with long_file_minutes=10", 19 * MINUTE, 10, 5 * MINUTE, true},
      {"40 minutes with long_file_minutes=41", BOOK_MS, 41, 5 * MINUTE, false},
      {"long_file_minutes=-5 counts as 1", 2 * MINUTE, -5, 40000, true},
      {"long_file_minutes=900 counts as 600", 601 * MINUTE, 900, 5 * MINUTE, true},
      {"long_file_minutes=900 counts as 600, not less", 599 * MINUTE, 900, 5 * MINUTE, false},
      // Minutes whose seconds an int does not hold.
      {"long_file_minutes=-35791395 counts as 1", 2 * MINUTE, -35791395, 40000, true},
      {"a stream", -1, 0, 20 * MINUTE, false},
      // Seconds that make more milliseconds than an int holds: still a long file.
      {"a length of 3,000,000 s from a player that answers it", BOOK_MS, 0, 5 * MINUTE, true, 3000000},
  };
  for (DWORD version : MODELS) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", " << c.name);
      Listener l(version, REMEMBER, c.entryMs > 0 ? c.entryMs : BOOK_MS);
      if (c.entryMs < 0) l.host.player.lengthsMs[Entry(l.host, 0)] = -1;
      if (c.minutesSetting) SetNumber(l.host, L"long_file_minutes", c.minutesSetting);
      if (c.lengthAnswer) l.host.options.misbehave.numberAnswers[sim::code::GET_PLAY_TIME] = c.lengthAnswer;
      ASSERT_TRUE(l.Start());
      l.Play(0);
      l.Listen(c.leftAt);
      l.Command(sim::command::STOP);
      std::map<std::wstring, int> kept = KeptByPath(l.host);
      EXPECT_EQ(c.kept ? 1u : 0u, kept.size());
      if (c.kept) EXPECT_EQ(c.leftAt, kept[Entry(l.host, 0)]);
      ASSERT_TRUE(l.host.Exit());
    }
  }
}

TEST(LongFiles, AFilePlayedToItsEndIsForgotten) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    Listener l(version);
    WriteStore(l.host, "600000\tC:\\music\\0.mp3\n700000\tC:\\music\\3.mp3\n");
    ASSERT_TRUE(l.Start());
    l.Play(0);
    EXPECT_EQ(595000, l.host.player.timeMs) << "back at the kept place";
    // It plays to its end, and the player goes on with the next entry.
    l.Listen(BOOK_MS - 595000 + 2 * MINUTE);
    EXPECT_EQ(1, l.host.player.position);
    std::map<std::wstring, int> kept = KeptByPath(l.host);
    EXPECT_EQ(0u, kept.count(Entry(l.host, 0))) << "forgotten at its end";
    EXPECT_EQ(700000, kept[Entry(l.host, 3)]) << "the others stay";
    // The last entry's end ends the list: forgotten too.
    l.Play(3);
    l.Listen(BOOK_MS);
    EXPECT_EQ(sim::play_state::STOPPED, l.host.player.state);
    EXPECT_EQ(0u, KeptByPath(l.host).count(Entry(l.host, 3)));
    ASSERT_TRUE(l.host.Exit());
  }
}

// Wine swallows a fault inside a window procedure; a handler that sees every
// exception first counts them.
LONG faults;
LONG CALLBACK CountFault(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) InterlockedIncrement(&faults);
  return EXCEPTION_CONTINUE_SEARCH;
}

// The notices below are sent from a timer's routine: Wine lives on through a
// fault inside one (a fault in a message sent from anywhere else would end this
// process), so the count of faults tells what a read through a number did.
HWND noticesTo;
bool noticesSent;
void CALLBACK SendNumberedNotices(HWND, UINT, UINT_PTR, DWORD) {
  if (noticesSent) return;
  noticesSent = true;
  SendMessageW(noticesTo, WM_USER, 1, sim::code::STOPPED_PLAYING);
  SendMessageW(noticesTo, WM_USER, 2, sim::code::PLAYING_FILE);
}

// Another module sending the player's start and stop notices with numbers where
// the player hands over its name and its record: nothing is read through them,
// and the file playing is still followed.
TEST(LongFiles, NoticesWithoutTheirRecordAreIgnored) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    Listener l(version);
    ASSERT_TRUE(l.Start());
    l.Play(1);
    l.Listen(10 * MINUTE);
    faults = 0;
    void* handler = AddVectoredExceptionHandler(1, CountFault);
    noticesTo = l.host.mainWindow;
    noticesSent = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 1, SendNumberedNotices);
    ASSERT_TRUE(l.host.PumpUntil([] { return noticesSent; }, 5000));
    KillTimer(nullptr, timer);
    RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(0, faults);
    ASSERT_TRUE(l.host.Running());
    l.Listen(MINUTE);
    l.Command(sim::command::STOP);
    EXPECT_EQ(11 * MINUTE, KeptByPath(l.host)[Entry(l.host, 1)]);
    ASSERT_TRUE(l.host.Exit());
  }
}

// The jump at a kept file's start: 5 s before the place, never before its start.
TEST(LongFiles, AKeptFileStartsAtItsPlaceLessTheRewind) {
  const struct {
    const char* kept;
    int expected;
  } cases[] = {{"600000", 595000}, {"31000", 26000}, {"3000", 0}, {"5000", 0}};
  for (DWORD version : MODELS) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", kept " << c.kept);
      Listener l(version);
      WriteStore(l.host, std::string(c.kept) + "\tC:\\MUSIC\\2.MP3\n");
      ASSERT_TRUE(l.Start());
      l.Play(1);
      EXPECT_EQ(0, l.host.player.timeMs) << "another file starts at its start";
      l.Play(2);
      EXPECT_EQ(c.expected, l.host.player.timeMs) << "the path's case does not matter";
      EXPECT_EQ(1, l.host.CountRequests(sim::code::JUMP_TO_TIME));
      ASSERT_TRUE(l.host.Exit());
    }
  }
}

// The listener leaves a book, plays another, and comes back to the first.
TEST(LongFiles, LeaveOneBookPlayAnotherAndComeBack) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    Listener l(version);
    ASSERT_TRUE(l.Start());
    l.Play(0);
    l.Listen(17 * MINUTE);
    l.Play(1);
    l.Listen(3 * MINUTE);
    l.Play(0);
    EXPECT_EQ(17 * MINUTE - 5000, l.host.player.timeMs);
    EXPECT_EQ(3 * MINUTE, KeptByPath(l.host)[Entry(l.host, 1)]);
    ASSERT_TRUE(l.host.Exit());
  }
}

// The start puts the saved entry back at its saved time; its kept place does not move it again.
TEST(LongFiles, TheStartupRestoreIsNotJumpedTwice) {
  const DWORD RESTORE = OPT_AUTOPLAY | OPT_RESTORE_POSITION | REMEMBER;
  for (DWORD version : MODELS) {
    for (bool delayed : {false, true}) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << (delayed ? ", delayed" : ", at once"));
      Listener l(version, RESTORE | (delayed ? OPT_DELAY_AUTOPLAY : 0));
      SetNumber(l.host, L"time_pos", 120000);
      SetNumber(l.host, L"track", 2);
      SetNumber(l.host, L"length", 4);
      WriteStore(l.host, "900000\tC:\\music\\2.mp3\n");
      ASSERT_TRUE(l.Start());
      EXPECT_EQ(2, l.host.player.position);
      EXPECT_EQ(120000, l.host.player.timeMs) << "the saved time, not the kept one";
      EXPECT_EQ(sim::play_state::PLAYING, l.host.player.state);
      EXPECT_EQ(1, l.host.CountRequests(sim::code::JUMP_TO_TIME)) << "the restore's jump alone";
      // Later starts of that file are the listener's: they jump.
      l.Listen(10 * MINUTE);
      l.Play(1);
      l.Play(2);
      EXPECT_EQ(120000 + 10 * MINUTE - 5000, l.host.player.timeMs);
      ASSERT_TRUE(l.host.Exit());
    }
  }
}

// A file the start plays from its beginning (no restore) is a start like any.
TEST(LongFiles, AutoplayFromTheStartJumpsToTheKeptPlace) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    Listener l(version, OPT_AUTOPLAY | REMEMBER);
    l.host.player.position = 3;
    WriteStore(l.host, "400000\tC:\\music\\3.mp3\n");
    ASSERT_TRUE(l.Start());
    EXPECT_EQ(3, l.host.player.position);
    EXPECT_EQ(395000, l.host.player.timeMs);
    ASSERT_TRUE(l.host.Exit());
  }
}

TEST(LongFiles, WithTheOptionOffNothingIsReadOrWritten) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    {
      Listener l(version, OPTIONS_DEFAULT & ~OPT_DELAY_AUTOPLAY);
      ASSERT_TRUE(l.Start());
      l.Play(0);
      l.Listen(10 * MINUTE);
      l.Command(sim::command::STOP);
      l.Play(1);
      l.Listen(10 * MINUTE);
      ASSERT_TRUE(l.host.Exit());
      EXPECT_FALSE(StoreExists(l.host)) << "no file made";
    }
    // A store already there is neither read (no jump) nor written.
    Listener l(version, 0);
    WriteStore(l.host, "600000\tC:\\music\\0.mp3\n");
    const std::string before = l.host.ReadFile(StorePath(l.host));
    ASSERT_TRUE(l.Start());
    l.Play(0);
    EXPECT_EQ(0, l.host.player.timeMs);
    l.Listen(10 * MINUTE);
    l.Command(sim::command::STOP);
    ASSERT_TRUE(l.host.Exit());
    EXPECT_EQ(before, l.host.ReadFile(StorePath(l.host)));
    EXPECT_EQ(0, l.host.CountRequests(sim::code::JUMP_TO_TIME));
  }
}

// A player before 5.57 tells no stop record: the option does nothing there.
TEST(LongFiles, APlayerWithoutTheStopRecordKeepsNothing) {
  Listener l(0x5056);
  WriteStore(l.host, "600000\tC:\\music\\0.mp3\n");
  const std::string before = l.host.ReadFile(StorePath(l.host));
  ASSERT_TRUE(l.Start());
  l.Play(0);
  EXPECT_EQ(0, l.host.player.timeMs) << "no jump";
  l.Listen(10 * MINUTE);
  l.Command(sim::command::STOP);
  l.Play(1);
  l.Listen(10 * MINUTE);
  ASSERT_TRUE(l.host.Exit());
  EXPECT_EQ(before, l.host.ReadFile(StorePath(l.host)));
}

// The removal of the saved settings takes the kept positions too, and nothing comes back.
TEST(LongFiles, RemovingTheSettingsRemovesTheStore) {
  Listener l(sim::PLAYER_5_9);
  WriteStore(l.host, "600000\tC:\\music\\0.mp3\n");
  ASSERT_TRUE(l.Start());
  l.host.boxAnswer = IDYES;
  EXPECT_EQ(0, l.host.Uninstall(l.host.mainWindow));
  EXPECT_FALSE(StoreExists(l.host));
  l.Play(1);
  l.Listen(10 * MINUTE);
  l.Command(sim::command::STOP);
  ASSERT_TRUE(l.host.Exit());
  EXPECT_FALSE(StoreExists(l.host));
}
