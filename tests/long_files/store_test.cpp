// The kept positions' file as a listener meets it through the real DLL, in
// both player models: the rewind by the time away (the tests move the clock by
// the dates of the lines they prepare), another file under a kept name, names
// that are no files, a file that could not be read whole, another player
// writing the same file, and the uninstall's removal of an emptied store.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kept_store.h"
#include "player_tap.h"
#include "session.h"
#include "state/settings.h"

using namespace kept_store;

namespace {

const DWORD MODELS[] = {sim::PLAYER_5_666, sim::PLAYER_5_9};
const int MINUTE = 60000;
const int BOOK_MS = 40 * MINUTE;
const long long HOUR = 3600;
const long long DAY = 24 * HOUR;

sim::HostOptions Model(DWORD version) {
  sim::HostOptions options;
  options.version = version;
  return options;
}

// A player with four books of 40 minutes, the option on, nothing restored.
struct Listener {
  sim::Host host;
  explicit Listener(DWORD version) : host(Model(version)) {
    session::FillPlaylist(host, 4);
    host.player.entryMs = BOOK_MS;
    session::SetNumber(host, L"options", long(OPT_REMEMBER_LONG_FILES));
  }
  std::wstring Store() const { return host.iniDirectory + L"\\corvane_positions.txt"; }
  std::wstring Temp() const { return host.iniDirectory + L"\\corvane_positions.tmp"; }
  void WriteStore(const std::string& lines) { host.WriteFile(Store(), HEADER_2 + lines); }
  std::vector<Kept> Lines() const { return kept_store::Lines(host.ReadFile(Store())); }
  ::testing::AssertionResult Start() { return session::StartAndPump(host); }
  void Play(int index) { session::Play(host, index); }
  void Stop() {
    host.SendToMain(WM_COMMAND, WPARAM(sim::command::STOP), 0);
    host.Pump();
  }
};

TEST(KeptStore, TheRewindGrowsWithTheTimeAway) {
  const struct {
    const char* name;
    long long ago;
    int jump;
  } cases[] = {
      {"half an hour", HOUR / 2, 595000}, {"59 minutes", HOUR - 60, 595000}, {"61 minutes", HOUR + 60, 590000},
      {"23 h 59", DAY - 60, 590000},      {"24 h 01", DAY + 60, 580000},     {"three days", 3 * DAY, 580000},
  };
  for (DWORD version : MODELS) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", away " << c.name);
      Listener l(version);
      l.WriteStore(Line(600000, BOOK_MS, DateAgo(c.ago), L"C:\\music\\1.mp3"));
      ASSERT_TRUE(l.Start());
      l.Play(1);
      EXPECT_EQ(c.jump, l.host.player.timeMs);
      ASSERT_TRUE(l.host.Exit());
    }
  }
}

// A file replaced under the same name (a book encoded again, a new episode
// with the old name) is not jumped; leaving it keeps its own place and length.
TEST(KeptStore, AnotherFileUnderAKeptNameIsNotJumped) {
  const struct {
    const char* name;
    int keptLength;
    bool jumps;
  } cases[] = {
      {"kept for a file of 30 minutes", 30 * MINUTE, false},
      {"kept for a file of 40:30 (1 % is 24 s)", BOOK_MS + 30000, false},
      {"kept for a file of 40:20", BOOK_MS + 20000, true},
      {"kept with no length", 0, true},
  };
  for (DWORD version : MODELS) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", " << c.name);
      Listener l(version);
      l.WriteStore(Line(600000, c.keptLength, DateAgo(60), L"C:\\music\\1.mp3"));
      ASSERT_TRUE(l.Start());
      l.Play(1);
      EXPECT_EQ(c.jumps ? 595000 : 0, l.host.player.timeMs);
      EXPECT_EQ(c.jumps ? 1 : 0, l.host.CountRequests(sim::code::JUMP_TO_TIME));
      l.host.PlayFor(5 * MINUTE);
      l.Stop();
      const std::vector<Kept> lines = l.Lines();
      ASSERT_EQ(1u, lines.size());
      EXPECT_EQ(c.jumps ? 895000 : 5 * MINUTE, lines[0].ms);
      EXPECT_EQ(BOOK_MS, lines[0].lengthMs) << "the line is the file's now";
      ASSERT_TRUE(l.host.Exit());
    }
  }
}

// The length beside the place is the player's, in milliseconds; a length in
// seconds that makes more milliseconds than the file's field holds is kept as
// the most it holds, not as a length not known.
TEST(KeptStore, TheLengthKeptIsThePlayers) {
  const struct {
    LRESULT seconds;  // 0: the player's own answer for a file of 40 minutes
    int kept;
  } cases[] = {{0, BOOK_MS}, {3000000, 2147483647}};
  for (DWORD version : MODELS) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", " << c.seconds << " s");
      Listener l(version);
      if (c.seconds) l.host.options.misbehave.numberAnswers[sim::code::GET_PLAY_TIME] = c.seconds;
      ASSERT_TRUE(l.Start());
      l.Play(1);
      l.host.PlayFor(5 * MINUTE);
      l.Stop();
      const std::vector<Kept> lines = l.Lines();
      ASSERT_EQ(1u, lines.size());
      EXPECT_EQ(c.kept, lines[0].lengthMs);
      ASSERT_TRUE(l.host.Exit());
    }
  }
}

// A disc's track names whatever disc is in the drive, an address whatever its
// server sends: neither is kept, nor jumped from a line that names it.
TEST(KeptStore, NamesThatAreNoFilesAreNeverKept) {
  const std::wstring names[] = {L"cda://D,3", L"http://radio.example/book.mp3"};
  for (DWORD version : MODELS) {
    for (const std::wstring& name : names) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", " << Utf8(name));
      Listener l(version);
      l.host.player.playlist[1] = name;
      l.WriteStore(Line(600000, BOOK_MS, "-", name));
      ASSERT_TRUE(l.Start());
      l.Play(1);
      EXPECT_EQ(0, l.host.player.timeMs) << "no jump";
      l.host.PlayFor(10 * MINUTE);
      l.Stop();
      l.Play(0);  // a file kept beside it, so that the store is written
      l.host.PlayFor(10 * MINUTE);
      l.Stop();
      const std::vector<Kept> lines = l.Lines();
      ASSERT_EQ(1u, lines.size());
      EXPECT_EQ(L"C:\\music\\0.mp3", lines[0].path);
      ASSERT_TRUE(l.host.Exit());
      EXPECT_EQ(1u, l.Lines().size());
    }
  }
}

// A store there at the start but not read whole may hold places the plug-in
// could not see: no write of the run replaces it, whatever the listener does.
TEST(KeptStore, AStoreNotReadWholeIsLeftWhole) {
  const std::string before = std::string(HEADER_2) + Line(600000, BOOK_MS, "-", L"C:\\music\\1.mp3");
  for (DWORD version : MODELS) {
    for (bool held : {true, false}) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version)
                                      << (held ? ", held open without sharing at the start" : ", its read fails"));
      Listener l(version);
      HANDLE holder = INVALID_HANDLE_VALUE;
      if (held) {
        l.host.WriteFile(l.Store(), before);
        holder = CreateFileW(l.Store().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, holder);
      } else {
        ASSERT_TRUE(MakeUnreadable(l.Store()));
      }
      ASSERT_TRUE(l.Start());
      if (held) CloseHandle(holder);
      l.Play(1);
      EXPECT_EQ(0, l.host.player.timeMs) << "nothing read, nothing jumped";
      l.host.PlayFor(10 * MINUTE);
      l.Play(2);
      EXPECT_EQ(0, l.host.player.timeMs);
      l.host.PlayFor(5 * MINUTE);
      l.Play(1);
      EXPECT_EQ(10 * MINUTE - 5000, l.host.player.timeMs) << "the places of this run serve it";
      ASSERT_TRUE(l.host.Exit());
      if (held) {
        EXPECT_EQ(before, l.host.ReadFile(l.Store()));
      } else {
        HANDLE file = CreateFileW(l.Store().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char byte;
        DWORD got = 0;
        EXPECT_FALSE(ReadFile(file, &byte, 1, &got, nullptr)) << "still the file that cannot be read";
        CloseHandle(file);
        ASSERT_TRUE(ReplaceWith(l.Store(), before));  // for the folder's removal
      }
      EXPECT_FALSE(fixture::Exists(l.Temp()));
    }
  }
}

// Two players sharing one settings folder: while this one plays, the other
// writes the place it left a book at. This one's next write keeps both, and
// that book now starts here at the other player's place. (The other player's
// write is the file it leaves, written here as it writes it.)
TEST(KeptStore, TwoPlayersInOneFolderKeepBothPlaces) {
  for (DWORD version : MODELS) {
    SCOPED_TRACE(sim::PlayerName(version));
    Listener l(version);
    const std::string before = Line(100000, BOOK_MS, DateAgo(2 * HOUR), L"C:\\music\\2.mp3");
    l.WriteStore(before);
    ASSERT_TRUE(l.Start());
    l.Play(0);
    l.host.PlayFor(12 * MINUTE);
    l.WriteStore(Line(700000, BOOK_MS, DateAgo(60), L"C:\\music\\3.mp3") + before);
    l.Stop();
    std::vector<Kept> lines = l.Lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(L"C:\\music\\0.mp3", lines[0].path);
    EXPECT_EQ(12 * MINUTE, lines[0].ms);
    EXPECT_EQ(L"C:\\music\\3.mp3", lines[1].path);
    EXPECT_EQ(700000, lines[1].ms);
    EXPECT_EQ(L"C:\\music\\2.mp3", lines[2].path);
    l.Play(3);
    EXPECT_EQ(695000, l.host.player.timeMs) << "the other player's place";
    // The other player played 2.mp3 to its end: gone from its write, so from this one's too.
    l.WriteStore(Line(12 * MINUTE, BOOK_MS, lines[0].date, L"C:\\music\\0.mp3") +
                 Line(700000, BOOK_MS, lines[1].date, L"C:\\music\\3.mp3"));
    ASSERT_TRUE(l.host.Exit());
    lines = l.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"C:\\music\\3.mp3", lines[0].path);
    EXPECT_EQ(L"C:\\music\\0.mp3", lines[1].path);
  }
}

// "Remove the saved settings" takes the store however little it holds: the
// header line alone, as the writes leave it once every file was heard.
TEST(KeptStore, TheUninstallsYesDeletesAnEmptyStore) {
  const std::string empties[] = {HEADER_2, HEADER_1, "Corvane kept positions 2"};
  for (DWORD version : MODELS) {
    for (const std::string& empty : empties) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << ", " << empty.substr(0, 24));
      Listener l(version);
      l.host.WriteFile(l.Store(), empty);
      ASSERT_TRUE(l.Start());
      l.host.boxAnswer = IDYES;
      EXPECT_EQ(0, l.host.Uninstall(l.host.mainWindow));
      EXPECT_FALSE(fixture::Exists(l.Store()));
      ASSERT_TRUE(l.host.Exit());
    }
  }
}

}  // namespace

// The file as the README gives it, its example block taken from the README
// itself: read, and jumped to with the rewind of a place left long ago; the
// same lines without their first line are someone else's file, neither read
// nor written over.
static std::string ReadmeExample(const sim::Host& host) {
  std::wstring readme = L"Z:" SOURCE_README;
  for (wchar_t& c : readme) {
    if (c == L'/') c = L'\\';
  }
  const std::string text = host.ReadFile(readme);
  const std::string opening = "```\nCorvane kept positions 2\n";
  const size_t start = text.find(opening);
  if (start == std::string::npos) return "";
  const size_t end = text.find("```", start + 3);
  return end == std::string::npos ? "" : text.substr(start + 4, end - start - 4);
}

TEST(KeptStore, TheReadmesFormatIsTheFilesFormat) {
  const wchar_t BOOK[] = L"C:\\Books\\Dune\\part 3.mp3";
  for (DWORD version : MODELS) {
    for (bool withHeader : {true, false}) {
      SCOPED_TRACE(testing::Message() << sim::PlayerName(version) << (withHeader ? ", as given" : ", first line deleted"));
      Listener l(version);
      std::string example = ReadmeExample(l.host);
      ASSERT_NE("", example) << "the README's example of the file";
      if (!withHeader) example = example.substr(example.find('\n') + 1);
      l.host.player.playlist[1] = BOOK;
      l.host.player.lengthsMs[BOOK] = 4 * 60 * MINUTE;
      l.host.WriteFile(l.Store(), example);
      ASSERT_TRUE(l.Start());
      l.Play(1);
      // Left in 2025: more than a day ago, so 20 seconds before the place.
      EXPECT_EQ(withHeader ? 2832000 - 20000 : 0, l.host.player.timeMs);
      l.host.PlayFor(5 * MINUTE);
      l.Stop();
      ASSERT_TRUE(l.host.Exit());
      if (withHeader) {
        const std::vector<Kept> lines = l.Lines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(2812000 + 5 * MINUTE, lines[0].ms);
      } else {
        EXPECT_EQ(example, l.host.ReadFile(l.Store())) << "someone else's file is left as it was";
      }
    }
  }
}
