// The store of kept positions driven directly, on real files in the simulated
// player's settings folder: what a write leaves and a load takes back, the
// table's bound, the path compare, the length check and the rewind, damaged,
// foreign and unreadable files, the merge with what another player wrote,
// failed writes and the removal.
//
// Not tested: that the write is flushed before the move. Under Wine a flush
// and its absence leave the same file behind (nothing short of a power cut
// tells them apart); the order is kept, and said why, where the write is.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kept_store.h"
#include "linked.h"
#include "player_tap.h"
#include "state/kept.h"
#include "state/test_seams.h"

using namespace fixture;
using namespace kept_store;

namespace {

const char* const HEADER = HEADER_2;
const int HOUR = 3600;
const int DAY = 24 * HOUR;

// A player with its own settings folder and the store loaded from it as
// initialisation loads it. `before` is the store file's content, if any.
struct Store {
  LinkedPlugin plugin;
  std::wstring file;
  std::wstring temp;
  long long startedAt = NowSeconds();
  explicit Store(const std::string* before = nullptr) {
    file = plugin.host.iniDirectory + L"\\corvane_positions.txt";
    temp = plugin.host.iniDirectory + L"\\corvane_positions.tmp";
    if (before) plugin.host.WriteFile(file, *before);
    ResetKeptPositions();
    loaded = LoadKeptPositions();
  }
  // A later start of the same player: the store read again from the file.
  void Reload() {
    ResetKeptPositions();
    loaded = LoadKeptPositions();
  }
  std::string Bytes() const { return plugin.host.ReadFile(file); }
  // The file, its dates of this test's keeps put as "@".
  std::string Written() const { return Stamped(Bytes(), startedAt, NowSeconds()); }
  // What another player sharing the folder leaves there with its write.
  void OtherPlayerWrites(const std::string& lines) { plugin.host.WriteFile(file, HEADER + lines); }
  bool loaded = false;
};

std::wstring Numbered(int i) { return L"C:\\Books\\part " + std::to_wstring(i) + L".mp3"; }

// The line of `path` in a file's bytes, its line end included.
std::string LineOf(const std::string& bytes, const std::string& path) {
  size_t at = bytes.find("\t" + path + "\r\n");
  if (at == std::string::npos) return "";
  size_t start = bytes.rfind('\n', at) + 1;
  return bytes.substr(start, at + path.size() + 3 - start);
}

size_t LineCount(const std::string& bytes) {
  size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  return lines;
}

TEST(KeptPositions, AWriteAndALoadGiveBackEveryFileMostRecentFirst) {
  Store store;
  ASSERT_TRUE(store.loaded);
  EXPECT_FALSE(Exists(store.file)) << "loading creates nothing";
  EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));

  const std::wstring music = L"C:\\Music\\Été\\Ålborg – live.flac";
  const std::wstring pair = L"D:\\\U0001F3B5\\long mix.mp3";  // a character beyond the BMP
  KeepPosition(L"C:\\a.mp3", 0, 2400000);
  KeepPosition(music.c_str(), 2147483647, 2147483647);
  KeepPosition(pair.c_str(), 754321, -1);              // a length not known is 0
  KeepPosition(L"C:\\a.mp3", 1200000, 2400000);        // kept again: the most recent now
  ASSERT_TRUE(WriteKeptPositions());
  const std::string expected = std::string(HEADER) + "1200000\t2400000\t@\tC:\\a.mp3\r\n754321\t0\t@\t" + Utf8(pair) +
                               "\r\n2147483647\t2147483647\t@\t" + Utf8(music) + "\r\n";
  EXPECT_EQ(expected, store.Written());
  EXPECT_FALSE(Exists(store.temp));

  store.Reload();
  ASSERT_TRUE(store.loaded);
  EXPECT_EQ(1200000, FindKeptPosition(L"C:\\a.mp3"));
  EXPECT_EQ(2147483647, FindKeptPosition(music.c_str()));
  EXPECT_EQ(754321, FindKeptPosition(pair.c_str()));

  // Forgotten, and nothing written until the next write.
  const std::string beforeForget = store.Bytes();
  ForgetPosition(music.c_str());
  EXPECT_EQ(-1, FindKeptPosition(music.c_str()));
  EXPECT_EQ(beforeForget, store.Bytes());
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "1200000\t2400000\t@\tC:\\a.mp3\r\n754321\t0\t@\t" + Utf8(pair) + "\r\n",
            store.Written());
}

// The second format read back whole: each field of a line comes back as it
// was, and a write after one more keep leaves the other lines byte for byte.
TEST(KeptPositions, TheSecondFormatComesBackFieldForField) {
  const std::string lines = Line(600000, 2400000, "2024-02-29T23:59:59Z", L"C:\\Books\\leap.mp3") +
                            Line(31000, 0, "-", L"\\\\nas\\audio\\Talk.ogg") +
                            Line(0, 86400000, "1999-12-31T00:00:00Z", L"C:\\Books\\old.mp3");
  const std::string before = std::string(HEADER) + lines;
  Store store(&before);
  EXPECT_EQ(600000, FindKeptPosition(L"C:\\Books\\leap.mp3"));
  EXPECT_EQ(31000, FindKeptPosition(L"\\\\NAS\\audio\\talk.ogg"));
  EXPECT_EQ(0, FindKeptPosition(L"C:\\Books\\old.mp3"));
  KeepPosition(L"C:\\Books\\new.mp3", 45000, 3000000);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "45000\t3000000\t@\tC:\\Books\\new.mp3\r\n" + lines, store.Written());
  store.Reload();
  ForgetPosition(L"C:\\Books\\new.mp3");
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(before, store.Bytes()) << "a load and a write change no field";
}

// A file of the first format: its places serve (no date: the least rewind; no
// length: no check), and the next write makes it the second.
TEST(KeptPositions, AFirstFormatFileIsReadAndWrittenBackAsTheSecond) {
  const std::string before = std::string(HEADER_1) + "600000\tC:\\a.mp3\r\n31000\tC:\\b.mp3\n";
  Store store(&before);
  ASSERT_TRUE(store.loaded);
  EXPECT_EQ(595000, FindKeptJump(L"C:\\a.mp3", 2400000));
  EXPECT_EQ(595000, FindKeptJump(L"C:\\a.mp3", 60000000)) << "no length kept: any length is this file's";
  EXPECT_EQ(26000, FindKeptJump(L"C:\\b.mp3", 0));
  EXPECT_EQ(before, store.Bytes()) << "a load writes nothing";
  KeepPosition(L"C:\\c.mp3", 90000, 2400000);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "90000\t2400000\t@\tC:\\c.mp3\r\n600000\t0\t-\tC:\\a.mp3\r\n31000\t0\t-\tC:\\b.mp3\r\n",
            store.Written());
}

TEST(KeptPositions, AWriteWithNothingChangedLeavesTheFileAlone) {
  // LF only, as an editor may leave it.
  const std::string before = std::string(HEADER) + "5000\t2400000\t" + DateAgo(2 * DAY) + "\tC:\\a.mp3\n";
  Store store(&before);
  EXPECT_TRUE(WriteKeptPositions());
  // The same place and length for the most recent file change nothing, its date neither.
  KeepPosition(L"C:\\a.mp3", 5000, 2400000);
  EXPECT_TRUE(WriteKeptPositions());
  EXPECT_EQ(before, store.Bytes());
  EXPECT_EQ(0, FindKeptJump(L"C:\\a.mp3", 2400000)) << "still away two days: 20 s back, never before 0";
}

TEST(KeptPositions, FiveHundredFilesAtMostTheOldestDropped) {
  Store store;
  for (int i = 1; i <= KEPT_FILES_MAX; ++i) KeepPosition(Numbered(i).c_str(), i * 1000, 0);
  KeepPosition(Numbered(1).c_str(), 1, 0);  // the oldest, kept again: now the most recent
  KeepPosition(Numbered(501).c_str(), 501000, 0);
  EXPECT_EQ(1, FindKeptPosition(Numbered(1).c_str()));
  EXPECT_EQ(-1, FindKeptPosition(Numbered(2).c_str())) << "the oldest after the re-keep goes";
  EXPECT_EQ(3000, FindKeptPosition(Numbered(3).c_str()));
  EXPECT_EQ(501000, FindKeptPosition(Numbered(501).c_str()));

  ASSERT_TRUE(WriteKeptPositions());
  const std::string bytes = store.Written();
  EXPECT_EQ(size_t(KEPT_FILES_MAX) + 1, LineCount(bytes));
  EXPECT_EQ(0u, bytes.find(std::string(HEADER) + "501000\t0\t@\t" + Utf8(Numbered(501)) + "\r\n1\t0\t@\t" +
                           Utf8(Numbered(1)) + "\r\n500000\t0\t@\t"));

  store.Reload();
  EXPECT_EQ(-1, FindKeptPosition(Numbered(2).c_str()));
  for (int i = 3; i <= 501; ++i) ASSERT_EQ(i * 1000, FindKeptPosition(Numbered(i).c_str())) << i;
  // The order came back too: one more new file drops the oldest, file 3.
  KeepPosition(L"C:\\new.mp3", 7, 0);
  EXPECT_EQ(-1, FindKeptPosition(Numbered(3).c_str()));
  EXPECT_EQ(4000, FindKeptPosition(Numbered(4).c_str()));
  EXPECT_EQ(1, FindKeptPosition(Numbered(1).c_str()));
}

// A store longer than the table (written by hand, or by another program):
// its first 500 lines are read, the next keep drops the 500th, and the write
// leaves 500 lines.
TEST(KeptPositions, AStoreOfMoreLinesThanTheTableLoadsItsFirstFiveHundred) {
  std::string before = HEADER;
  for (int i = 1; i <= 520; ++i) before += Line(i * 1000, 0, DateAgo(i * 60), Numbered(i));
  Store store(&before);
  ASSERT_TRUE(store.loaded);
  EXPECT_EQ(1000, FindKeptPosition(Numbered(1).c_str()));
  EXPECT_EQ(500000, FindKeptPosition(Numbered(500).c_str()));
  for (int i = 501; i <= 520; ++i) EXPECT_EQ(-1, FindKeptPosition(Numbered(i).c_str())) << i;
  KeepPosition(L"C:\\new.mp3", 7000, 0);
  EXPECT_EQ(-1, FindKeptPosition(Numbered(500).c_str())) << "the oldest read goes";
  EXPECT_EQ(499000, FindKeptPosition(Numbered(499).c_str()));
  ASSERT_TRUE(WriteKeptPositions());
  const std::vector<Kept> lines = Lines(store.Bytes());
  ASSERT_EQ(size_t(KEPT_FILES_MAX), lines.size());
  EXPECT_EQ(L"C:\\new.mp3", lines[0].path);
  EXPECT_EQ(Numbered(1), lines[1].path);
  EXPECT_EQ(Numbered(499), lines.back().path);
}

// Left again at exactly the place it was kept at, an older file is the most
// recent again: the first line, the last to go.
TEST(KeptPositions, AnOlderFileKeptAgainAtItsOwnPlaceBecomesTheFirst) {
  Store store;
  KeepPosition(L"C:\\a.mp3", 90000, 2400000);
  KeepPosition(L"C:\\b.mp3", 120000, 2400000);
  ASSERT_TRUE(WriteKeptPositions());
  KeepPosition(L"C:\\a.mp3", 90000, 2400000);
  ASSERT_TRUE(WriteKeptPositions());
  const std::vector<Kept> lines = Lines(store.Bytes());
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(L"C:\\a.mp3", lines[0].path);
  EXPECT_EQ(90000, lines[0].ms);
}

TEST(KeptPositions, PathsCompareWholeIgnoringCaseAndNothingElse) {
  const struct {
    const wchar_t* kept;
    const wchar_t* asked;
    bool same;
  } cases[] = {
      {L"C:\\Music\\Book.mp3", L"c:\\MUSIC\\book.MP3", true},
      {L"C:\\Livres\\É.mp3", L"C:\\Livres\\é.mp3", true},
      {L"C:\\Книги\\Том.mp3", L"C:\\книги\\ТОМ.mp3", true},
      {L"\\\\Server\\Share\\a.mp3", L"\\\\server\\share\\A.MP3", true},
      {L"C:\\a.mp3", L"C:\\b.mp3", false},
      {L"C:\\a.mp3", L"C:\\a.mp3 ", false},
      {L"C:\\a.mp3", L"C:\\a.mp", false},
      {L"C:\\e.mp3", L"C:\\é.mp3", false},
      {L"C:\\Straße.mp3", L"C:\\STRASSE.mp3", false},
      {L"C:\\a\\b.mp3", L"C:/a/b.mp3", false},
      {L"C:\\a\\b.mp3", L"C:\\a\\.\\b.mp3", false},
      {L"C:\\PROGRA~1\\b.mp3", L"C:\\Program Files\\b.mp3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << Utf8(c.kept) << " / " << Utf8(c.asked));
    Store store;
    KeepPosition(c.kept, 90000, 0);
    EXPECT_EQ(c.same ? 90000 : -1, FindKeptPosition(c.asked));
    KeepPosition(c.asked, 120000, 0);
    EXPECT_EQ(c.same ? 120000 : 90000, FindKeptPosition(c.kept)) << "one entry, or two";
    ForgetPosition(c.asked);
    EXPECT_EQ(c.same ? -1 : 90000, FindKeptPosition(c.kept));
  }
}

// The longest path is 1023 units; one of 1024 leaves no line, and is not kept
// cut to 1023 either: that would be another file.
TEST(KeptPositions, PathsTheFileCannotHoldAreNotKept) {
  Store store;
  const std::wstring longest = L"C:\\" + std::wstring(KEPT_PATH_CAPACITY - 4, L'x');
  const std::wstring tooLong = longest + L"y";
  ASSERT_EQ(KEPT_PATH_CAPACITY - 1, longest.size());
  const std::wstring cases[] = {L"", tooLong, L"C:\\a\tb.mp3", L"C:\\a\nb.mp3", std::wstring(L"C:\\\xD83C.mp3"),
                                std::wstring(L"C:\\\xDFB5.mp3")};
  for (const std::wstring& path : cases) {
    KeepPosition(path.c_str(), 5000, 0);
    EXPECT_EQ(-1, FindKeptPosition(path.c_str())) << Utf8(path);
  }
  EXPECT_EQ(-1, FindKeptPosition(tooLong.substr(0, KEPT_PATH_CAPACITY - 1).c_str())) << "the long path cut";
  KeepPosition(L"C:\\a.mp3", -1, 0);
  EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3")) << "a negative time";
  KeepPosition(longest.c_str(), 5000, 0);
  EXPECT_EQ(5000, FindKeptPosition(longest.c_str()));
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "5000\t0\t@\t" + Utf8(longest) + "\r\n", store.Written()) << "one line only";
  store.Reload();
  EXPECT_EQ(5000, FindKeptPosition(longest.c_str()));
}

// Only a file's full path names the same thing at the next start: a disc's
// track names whatever disc is in the drive, an address whatever its server
// sends. Neither is kept, nor read from a file.
TEST(KeptPositions, OnlyFilePathsAreKept) {
  const struct {
    const wchar_t* path;
    bool kept;
  } cases[] = {
      {L"C:\\Books\\a.mp3", true},
      {L"z:/books/a.mp3", true},
      {L"\\\\server\\share\\a.mp3", true},
      {L"\\\\server\\share", true},
      {L"cda://D,3", false},
      {L"http://radio.example/book.mp3", false},
      {L"https://example.org/a.mp3", false},
      {L"file:///C:/a.mp3", false},
      {L"Books\\a.mp3", false},
      {L"C:a.mp3", false},
      {L"\\Books\\a.mp3", false},
      {L"\\\\server", false},
      {L"\\\\server\\", false},
      {L"\\\\\\share\\a.mp3", false},
      {L"1:\\a.mp3", false},
  };
  std::string file = HEADER;
  for (const auto& c : cases) file += Line(60000, 0, "-", c.path);
  Store store(&file);
  for (const auto& c : cases) {
    EXPECT_EQ(c.kept ? 60000 : -1, FindKeptPosition(c.path)) << "read: " << Utf8(c.path);
  }
  store.plugin.host.WriteFile(store.file, HEADER);
  store.Reload();
  for (const auto& c : cases) {
    KeepPosition(c.path, 90000, 2400000);
    EXPECT_EQ(c.kept ? 90000 : -1, FindKeptPosition(c.path)) << "kept: " << Utf8(c.path);
  }
  ASSERT_TRUE(WriteKeptPositions());
  std::vector<std::wstring> written;
  for (const Kept& line : Lines(store.Bytes())) written.push_back(line.path);
  std::vector<std::wstring> expected;
  for (const auto& c : cases) {
    if (c.kept) expected.insert(expected.begin(), c.path);
  }
  EXPECT_EQ(expected, written);
}

// Another file under a kept path: both lengths known and further apart than
// 2 s and than 1 % of the kept length. Then no jump.
TEST(KeptPositions, AFileOfAnotherLengthIsNotJumped) {
  const struct {
    int keptLength;
    int lengthNow;
    bool jumps;
  } cases[] = {
      {100000, 102000, true},  {100000, 102001, false}, {100000, 98000, true},   {100000, 97999, false},
      {200000, 202000, true},  {200000, 202001, false},  // 1 % and 2 s alike
      {2400000, 2424000, true}, {2400000, 2424001, false}, {2400000, 2376000, true}, {2400000, 2375999, false},
      {0, 2400000, true},      {2400000, 0, true},        {2400000, -1, true},     // a length not known
      {2147483647, 1, false},  {1, 2147483647, false},     // the difference beyond an int
      {2147483647, 2147483647, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kept " << c.keptLength << ", now " << c.lengthNow);
    const std::string before = std::string(HEADER) + Line(600000, c.keptLength, DateAgo(60), L"C:\\a.mp3");
    Store store(&before);
    EXPECT_EQ(c.jumps ? 595000 : -1, FindKeptJump(L"C:\\a.mp3", c.lengthNow));
    EXPECT_EQ(600000, FindKeptPosition(L"C:\\a.mp3")) << "the place stays until the file is left";
    // Left, the other file's place and length take the line.
    KeepPosition(L"C:\\a.mp3", 45000, c.lengthNow);
    EXPECT_EQ(40000, FindKeptJump(L"C:\\a.mp3", c.lengthNow));
  }
}

// The rewind grows with the time away: within an hour 5 s, within a day 10 s,
// after that 20 s; a date not known, or ahead of the clock, 5 s; never before 0.
// The dates are set that far back from the clock of the moment, with a minute's
// margin either side of each bound.
TEST(KeptPositions, TheRewindGrowsWithTheTimeAway) {
  const struct {
    const char* name;
    long long ago;  // seconds; LLONG_MIN: the date not known
    int place;
    int jump;
  } cases[] = {
      {"just now", 0, 600000, 595000},
      {"59 minutes", HOUR - 60, 600000, 595000},
      {"61 minutes", HOUR + 60, 600000, 590000},
      {"23 h 59", DAY - 60, 600000, 590000},
      {"24 h 01", DAY + 60, 600000, 580000},
      {"a year", 365LL * DAY, 600000, 580000},
      {"not known", LLONG_MIN, 600000, 595000},
      {"an hour ahead of the clock", -HOUR, 600000, 595000},
      {"a day away, 8 s in", DAY + 60, 8000, 0},
      {"two days away, 20 s in", 2 * DAY, 20000, 0},
      {"two days away, 20.001 s in", 2 * DAY, 20001, 1},
      {"just now, 5 s in", 0, 5000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string date = c.ago == LLONG_MIN ? "-" : DateAgo(c.ago);
    const std::string before = std::string(HEADER) + Line(c.place, 2400000, date, L"C:\\a.mp3");
    Store store(&before);
    EXPECT_EQ(c.jump, FindKeptJump(L"C:\\a.mp3", 2400000));
  }
}

// Each damaged line costs itself alone; the good lines around it, in their order, stay.
TEST(KeptPositions, ADamagedStoreCostsOnlyTheLinesItCannotRead) {
  const std::string overLong = "1000\t" + Utf8(std::wstring(KEPT_PATH_CAPACITY, L'y')) + "\r\n";
  const std::string bom = "\xEF\xBB\xBF";
  const std::string damaged = bom + HEADER_1 +
                              "1000\tC:\\good 1.mp3\r\n"
                              "\x01\xFF\xFE\x00\x9C junk \x80\x81\r\n" +
                              std::string("2000\tC:\\nul\0.mp3\r\n", 19) +
                              "3000 C:\\no tab.mp3\r\n"
                              "-4000\tC:\\negative.mp3\r\n"
                              "2147483648\tC:\\huge.mp3\r\n"
                              "00000000001000\tC:\\eleven digits.mp3\r\n"
                              "\tC:\\no number.mp3\r\n"
                              "5000\t\r\n"
                              "6000\tC:\\\xC3(.mp3\r\n"          // a lead byte without its trail
                              "6000\tC:\\\xC0\xAF.mp3\r\n"       // an overlong form
                              "6000\tC:\\\xED\xA0\xBC.mp3\r\n" +  // a surrogate spelt out
                              overLong + bom + "7000\tC:\\mark.mp3\r\n" +
                              "2000\tC:\\good 2.mp3\r\n"
                              "\r\n"
                              "9000\tC:\\GOOD 1.mp3\r\n"  // an older time of a file already read
                              "3000\tC:\\good 3.mp3\n"
                              "8000\tC:\\cut short.mp";
  Store store(&damaged);
  ASSERT_TRUE(store.loaded);
  EXPECT_EQ(1000, FindKeptPosition(L"C:\\good 1.mp3"));
  EXPECT_EQ(2000, FindKeptPosition(L"C:\\good 2.mp3"));
  EXPECT_EQ(3000, FindKeptPosition(L"C:\\good 3.mp3"));
  for (const wchar_t* lost : {L"C:\\nul", L"C:\\no tab.mp3", L"C:\\negative.mp3", L"C:\\huge.mp3",
                              L"C:\\eleven digits.mp3", L"C:\\no number.mp3", L"C:\\mark.mp3", L"C:\\cut short.mp",
                              L"C:\\cut short.mp3"}) {
    EXPECT_EQ(-1, FindKeptPosition(lost)) << Utf8(lost);
  }
  EXPECT_EQ(damaged, store.Bytes()) << "a load writes nothing";
  // The next write puts the store back in order.
  KeepPosition(L"C:\\good 3.mp3", 3500, 0);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) +
                "3500\t0\t@\tC:\\good 3.mp3\r\n"
                "1000\t0\t-\tC:\\good 1.mp3\r\n"
                "2000\t0\t-\tC:\\good 2.mp3\r\n",
            store.Written());
}

// The second format's own fields: each line that is not whole costs itself alone.
TEST(KeptPositions, ADamagedLineOfTheSecondFormatIsDropped) {
  const std::string good = Line(1000, 2400000, "2025-03-14T09:26:53Z", L"C:\\good.mp3");
  const std::string cases[] = {
      "1000\tC:\\first format.mp3\r\n",
      "1000\t2400000\tC:\\no date.mp3\r\n",
      "1000\t\t-\tC:\\no length.mp3\r\n",
      "1000\t-1\t-\tC:\\negative length.mp3\r\n",
      "1000\t2147483648\t-\tC:\\huge length.mp3\r\n",
      "1000\t0\t\tC:\\empty date.mp3\r\n",
      "1000\t0\t2025-03-14 09:26:53Z\tC:\\space.mp3\r\n",
      "1000\t0\t2025-03-14T09:26:53\tC:\\no zone.mp3\r\n",
      "1000\t0\t2025-03-14t09:26:53z\tC:\\lower case.mp3\r\n",
      "1000\t0\t2025-02-30T09:26:53Z\tC:\\30 February.mp3\r\n",
      "1000\t0\t2025-13-01T09:26:53Z\tC:\\month 13.mp3\r\n",
      "1000\t0\t2025-03-14T24:00:00Z\tC:\\hour 24.mp3\r\n",
      "1000\t0\t1600-12-31T23:59:59Z\tC:\\before 1601.mp3\r\n",
      "1000\t0\t+025-03-14T09:26:53Z\tC:\\sign.mp3\r\n",
      "1000\t0\t--\tC:\\two dashes.mp3\r\n",
      "1000\t0\t-\t\r\n",
      "1000\t0\t-\tcda://D,3\r\n",
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    const std::string before = std::string(HEADER) + good + bad + good.substr(0, good.find("C:")) + "C:\\after.mp3\r\n";
    Store store(&before);
    EXPECT_EQ(1000, FindKeptPosition(L"C:\\good.mp3"));
    EXPECT_EQ(1000, FindKeptPosition(L"C:\\after.mp3"));
    KeepPosition(L"C:\\new.mp3", 5000, 0);
    ASSERT_TRUE(WriteKeptPositions());
    EXPECT_EQ(3u, Lines(store.Bytes()).size()) << store.Bytes();
  }
}

// Not ours: nothing read, nothing written over it, nothing deleted.
TEST(KeptPositions, AForeignFileIsNeitherReadNorReplaced) {
  const std::string cases[] = {
      "Corvane kept positions 3\r\n1000\t0\t-\tC:\\a.mp3\r\n",  // a later format
      "1000\t0\t-\tC:\\a.mp3\r\n",                               // its first line deleted
      "[Corvane]\r\noptions=2603\r\n",
      std::string("\xFF\xFE" "C\0:\0\\\0", 8),
      std::string(100000, 'z'),
  };
  for (const std::string& foreign : cases) {
    SCOPED_TRACE(foreign.substr(0, 30));
    Store store(&foreign);
    ASSERT_TRUE(store.loaded);
    EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));
    KeepPosition(L"C:\\b.mp3", 5000, 0);
    EXPECT_EQ(5000, FindKeptPosition(L"C:\\b.mp3")) << "kept in memory all the same";
    EXPECT_FALSE(WriteKeptPositions());
    RemoveKeptPositions();
    EXPECT_EQ(foreign, store.Bytes());
    EXPECT_FALSE(Exists(store.temp));
  }
}

// A store there but not read whole at the load: what could not be seen may be
// a listener's places, so no write of this run replaces the file, even once it
// can be read again. The places kept meanwhile serve in memory.
TEST(KeptPositions, AStoreNotReadWholeIsNeverReplaced) {
  const std::string before = std::string(HEADER) + Line(600000, 2400000, "-", L"C:\\a.mp3");
  enum class Fault { HeldWithoutSharing, ReadFails };
  for (Fault fault : {Fault::HeldWithoutSharing, Fault::ReadFails}) {
    SCOPED_TRACE(fault == Fault::HeldWithoutSharing ? "held open without sharing" : "its read fails");
    LinkedPlugin plugin;
    const std::wstring file = plugin.host.iniDirectory + L"\\corvane_positions.txt";
    HANDLE held = INVALID_HANDLE_VALUE;
    if (fault == Fault::HeldWithoutSharing) {
      plugin.host.WriteFile(file, before);
      held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, held);
    } else {
      ASSERT_TRUE(MakeUnreadable(file));
    }
    ResetKeptPositions();
    ASSERT_TRUE(LoadKeptPositions());
    EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));
    KeepPosition(L"C:\\b.mp3", 5000, 0);
    EXPECT_EQ(5000, FindKeptPosition(L"C:\\b.mp3")) << "kept in memory";
    EXPECT_FALSE(WriteKeptPositions());
    // Readable again: still left alone for the run.
    if (fault == Fault::HeldWithoutSharing) {
      CloseHandle(held);
    } else {
      ASSERT_TRUE(ReplaceWith(file, before));
    }
    KeepPosition(L"C:\\c.mp3", 6000, 0);
    EXPECT_FALSE(WriteKeptPositions());
    EXPECT_EQ(before, plugin.host.ReadFile(file));
    EXPECT_FALSE(Exists(plugin.host.iniDirectory + L"\\corvane_positions.tmp"));
  }
}

// Two players sharing one settings folder, each with its table: each write
// reads what the other wrote and merges it, the most recent place of each file
// winning, so both players' places stay. (The other player's write is the file
// it leaves, written here as it writes it.)
TEST(KeptPositions, AWriteMergesWhatAnotherPlayerWrote) {
  const std::string ours = Line(100000, 2400000, DateAgo(3 * HOUR), L"C:\\ours.mp3");
  const std::string before = std::string(HEADER) + ours + Line(200000, 2400000, DateAgo(4 * HOUR), L"C:\\both.mp3");
  Store store(&before);
  // The other player left both.mp3 later, and a file of its own.
  const std::string otherBoth = Line(250000, 2400000, DateAgo(HOUR / 2), L"C:\\both.mp3");
  const std::string theirs = Line(300000, 3000000, DateAgo(2 * HOUR), L"C:\\theirs.mp3");
  store.OtherPlayerWrites(otherBoth + ours + theirs);
  KeepPosition(L"C:\\new.mp3", 45000, 2400000);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "45000\t2400000\t@\tC:\\new.mp3\r\n" + otherBoth + theirs + ours, store.Written())
      << "the most recent first";
  EXPECT_EQ(250000, FindKeptPosition(L"C:\\both.mp3")) << "the other player's places serve this one now";
  EXPECT_EQ(300000, FindKeptPosition(L"C:\\theirs.mp3"));
  const std::string ourNew = LineOf(store.Bytes(), "C:\\new.mp3");
  const std::string ourNewStamped = LineOf(store.Written(), "C:\\new.mp3");

  // The other player forgets ours.mp3 (it played it to its end) and writes;
  // this one leaves both.mp3 now, after the other player's older place.
  store.OtherPlayerWrites(ourNew + otherBoth + theirs);
  KeepPosition(L"C:\\both.mp3", 260000, 2400000);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "260000\t2400000\t@\tC:\\both.mp3\r\n" + ourNewStamped + theirs, store.Written());
  EXPECT_EQ(-1, FindKeptPosition(L"C:\\ours.mp3")) << "forgotten there, so here too";

  // The other player leaves both.mp3 after this one did: its place wins.
  const std::string later = Line(270000, 2400000, DateAgo(-60), L"C:\\both.mp3");
  store.OtherPlayerWrites(later + ourNew + theirs);
  KeepPosition(L"C:\\new.mp3", 50000, 2400000);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + later + "50000\t2400000\t@\tC:\\new.mp3\r\n" + theirs, store.Written());
  EXPECT_EQ(270000, FindKeptPosition(L"C:\\both.mp3"));

  // A write of the other player's of the same size as this one's last: read all the same.
  const std::string sameSize = Line(51000, 2400000, DateAgo(-120), L"C:\\new.mp3");
  std::string bytes = store.Bytes();
  const std::string mine = LineOf(bytes, "C:\\new.mp3");
  ASSERT_EQ(mine.size(), sameSize.size());
  bytes.replace(bytes.find(mine), mine.size(), sameSize);
  store.plugin.host.WriteFile(store.file, bytes);
  KeepPosition(L"C:\\theirs.mp3", 310000, 3000000);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(51000, FindKeptPosition(L"C:\\new.mp3"));
  EXPECT_EQ(3u, Lines(store.Bytes()).size());
}

// A file this player forgot stays out though the other player, which still
// held its older place, writes it back; a place the other player leaves after
// the forget is a new one, and stays.
TEST(KeptPositions, AForgetIsNotUndoneByTheMerge) {
  const std::string old = Line(600000, 2400000, DateAgo(HOUR), L"C:\\heard.mp3");
  const std::string other = Line(100000, 2400000, DateAgo(2 * HOUR), L"C:\\other.mp3");
  const std::string before = std::string(HEADER) + old + other;
  Store store(&before);
  ForgetPosition(L"C:\\heard.mp3");
  store.OtherPlayerWrites(old + other);  // its write, before this one's
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + other, store.Bytes());
  store.OtherPlayerWrites(old + other);  // and after it, from its older table
  KeepPosition(L"C:\\new.mp3", 45000, 0);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "45000\t0\t@\tC:\\new.mp3\r\n" + other, store.Written());
  EXPECT_EQ(-1, FindKeptPosition(L"C:\\heard.mp3"));

  const std::string again = Line(30000, 2400000, DateAgo(-60), L"C:\\heard.mp3");
  store.OtherPlayerWrites(again + other);
  KeepPosition(L"C:\\new.mp3", 46000, 0);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(30000, FindKeptPosition(L"C:\\heard.mp3")) << "left there after the forget";
  EXPECT_EQ(3u, Lines(store.Bytes()).size());
}

// A merge of two full tables keeps the 500 most recent of both.
TEST(KeptPositions, AMergeKeepsTheMostRecentFiveHundred) {
  Store store;
  std::string disk;
  for (int i = 0; i < KEPT_FILES_MAX; ++i) disk += Line(1000, 0, DateAgo(DAY + 2 * i), Numbered(1000 + i));
  store.OtherPlayerWrites(disk);
  for (int i = 0; i < KEPT_FILES_MAX - 10; ++i) KeepPosition(Numbered(i).c_str(), 2000, 0);
  ASSERT_TRUE(WriteKeptPositions());
  const std::vector<Kept> lines = Lines(store.Bytes());
  ASSERT_EQ(size_t(KEPT_FILES_MAX), lines.size());
  EXPECT_EQ(Numbered(KEPT_FILES_MAX - 11), lines[0].path);
  for (int i = 0; i < KEPT_FILES_MAX - 10; ++i) ASSERT_EQ(2000, lines[size_t(i)].ms) << i;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Numbered(1000 + i), lines[size_t(KEPT_FILES_MAX - 10 + i)].path) << "the other's most recent, in order";
  }
  EXPECT_EQ(-1, FindKeptPosition(Numbered(1010).c_str()));
}

// A failed write leaves the old store byte for byte and no temporary file of
// ours; the change waits for the next write. (The read-only attribute is no
// fault here: Windows does not honour it on folders, and Wine moves a file over
// a read-only one.)
TEST(KeptPositions, AFailedWriteLeavesTheOldStoreWhole) {
  const std::string before = std::string(HEADER) + Line(1000, 0, "-", L"C:\\a.mp3");
  enum class Fault { StoreHeldWithoutSharing, TemporaryNameHeld };
  const struct {
    Fault fault;
    const char* name;
  } cases[] = {
      {Fault::StoreHeldWithoutSharing, "the store held open without sharing: it cannot be read again, nor moved over"},
      {Fault::TemporaryNameHeld, "the temporary's name held by another program: its creation fails"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store store(&before);
    KeepPosition(L"C:\\b.mp3", 2000, 0);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.fault == Fault::StoreHeldWithoutSharing) {
      held = CreateFileW(store.file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    } else {
      held = CreateFileW(store.temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    }
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_FALSE(WriteKeptPositions());
    CloseHandle(held);
    EXPECT_EQ(before, store.Bytes());
    if (c.fault == Fault::TemporaryNameHeld) {
      EXPECT_EQ("", store.plugin.host.ReadFile(store.temp)) << "the other program's file is left to it";
    } else {
      EXPECT_FALSE(Exists(store.temp));
    }

    ASSERT_TRUE(WriteKeptPositions()) << "the fault gone, the change is written";
    EXPECT_EQ(std::string(HEADER) + "2000\t0\t@\tC:\\b.mp3\r\n1000\t0\t-\tC:\\a.mp3\r\n", store.Written());
    EXPECT_FALSE(Exists(store.temp));
  }
}

TEST(KeptPositions, ThereIsNoStoreWithoutAUsableFolder) {
  LinkedPlugin plugin;
  const std::wstring real = plugin.host.iniDirectory;
  std::wstring tooLong = real;
  while (tooLong.size() < MAX_PATH - 10) tooLong += L"\\.";
  for (const std::wstring& directory : {std::wstring(), tooLong}) {
    plugin.host.iniDirectory = directory;
    ResetKeptPositions();
    EXPECT_FALSE(LoadKeptPositions());
    KeepPosition(L"C:\\a.mp3", 5000, 0);
    EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));
    EXPECT_EQ(-1, FindKeptJump(L"C:\\a.mp3", 0));
    EXPECT_FALSE(WriteKeptPositions());
  }
  plugin.host.iniDirectory = real;
}

TEST(KeptPositions, TheRemovalDeletesTheStoreAndKeepsNothingMoreThisRun) {
  const std::string stores[] = {
      std::string(HEADER) + Line(1000, 0, "-", L"C:\\a.mp3"),
      HEADER,                                   // a store emptied by its writes
      std::string(HEADER_1) + "1000\tC:\\a.mp3\r\n",
      "Corvane kept positions 2",               // its line end lost too
      "",
  };
  for (const std::string& before : stores) {
    for (bool loaded : {true, false}) {
      SCOPED_TRACE(testing::Message() << before.substr(0, 26) << (loaded ? ", loaded" : ", never loaded"));
      Store store(&before);
      store.plugin.host.WriteFile(store.temp, "left by a crash");
      if (!loaded) ResetKeptPositions();
      RemoveKeptPositions();
      EXPECT_FALSE(Exists(store.file));
      EXPECT_FALSE(Exists(store.temp));
      EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));
      KeepPosition(L"C:\\b.mp3", 2000, 0);
      EXPECT_EQ(-1, FindKeptPosition(L"C:\\b.mp3"));
      EXPECT_FALSE(WriteKeptPositions());
      EXPECT_FALSE(Exists(store.file));
    }
  }
}

}  // namespace
