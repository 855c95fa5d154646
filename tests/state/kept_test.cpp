// The store of kept positions driven directly, on real files in the simulated
// player's settings folder: what a write leaves and a load takes back, the
// table's bound, the path compare, damaged and foreign files, failed writes
// and the removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linked.h"
#include "player_tap.h"
#include "state/kept.h"
#include "state/test_seams.h"

using namespace fixture;

namespace {

const char HEADER[] = "Corvane kept positions 1\r\n";

std::string Utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &bytes[0], size, nullptr, nullptr);
  return bytes;
}

// A player with its own settings folder and the store loaded from it as
// initialisation loads it. `before` is the store file's content, if any.
struct Store {
  LinkedPlugin plugin;
  std::wstring file;
  std::wstring temp;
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
  bool loaded = false;
};

std::wstring Numbered(int i) { return L"C:\\Books\\part " + std::to_wstring(i) + L".mp3"; }

TEST(KeptPositions, AWriteAndALoadGiveBackEveryFileMostRecentFirst) {
  Store store;
  ASSERT_TRUE(store.loaded);
  EXPECT_FALSE(Exists(store.file)) << "loading creates nothing";
  EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));

  const std::wstring music = L"C:\\Music\\Été\\Ålborg – live.flac";
  const std::wstring pair = L"D:\\\U0001F3B5\\long mix.mp3";  // a character beyond the BMP
  KeepPosition(L"C:\\a.mp3", 0);
  KeepPosition(music.c_str(), 2147483647);
  KeepPosition(pair.c_str(), 754321);
  KeepPosition(L"C:\\a.mp3", 1200000);  // kept again: the most recent now
  ASSERT_TRUE(WriteKeptPositions());
  const std::string expected = std::string(HEADER) + "1200000\tC:\\a.mp3\r\n754321\t" + Utf8(pair) +
                               "\r\n2147483647\t" + Utf8(music) + "\r\n";
  EXPECT_EQ(expected, store.Bytes());
  EXPECT_FALSE(Exists(store.temp));

  store.Reload();
  ASSERT_TRUE(store.loaded);
  EXPECT_EQ(1200000, FindKeptPosition(L"C:\\a.mp3"));
  EXPECT_EQ(2147483647, FindKeptPosition(music.c_str()));
  EXPECT_EQ(754321, FindKeptPosition(pair.c_str()));

  // Forgotten, and nothing written until the next write.
  ForgetPosition(music.c_str());
  EXPECT_EQ(-1, FindKeptPosition(music.c_str()));
  EXPECT_EQ(expected, store.Bytes());
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "1200000\tC:\\a.mp3\r\n754321\t" + Utf8(pair) + "\r\n", store.Bytes());
}

TEST(KeptPositions, AWriteWithNothingChangedLeavesTheFileAlone) {
  const std::string before = std::string(HEADER) + "5000\tC:\\a.mp3\n";  // LF only, as an editor may leave it
  Store store(&before);
  EXPECT_TRUE(WriteKeptPositions());
  KeepPosition(L"C:\\a.mp3", 5000);  // the same time for the most recent file changes nothing
  EXPECT_TRUE(WriteKeptPositions());
  EXPECT_EQ(before, store.Bytes());
}

TEST(KeptPositions, FiveHundredFilesAtMostTheOldestDropped) {
  Store store;
  for (int i = 1; i <= KEPT_FILES_MAX; ++i) KeepPosition(Numbered(i).c_str(), i * 1000);
  KeepPosition(Numbered(1).c_str(), 1);  // the oldest, kept again: now the most recent
  KeepPosition(Numbered(501).c_str(), 501000);
  EXPECT_EQ(1, FindKeptPosition(Numbered(1).c_str()));
  EXPECT_EQ(-1, FindKeptPosition(Numbered(2).c_str())) << "the oldest after the re-keep goes";
  EXPECT_EQ(3000, FindKeptPosition(Numbered(3).c_str()));
  EXPECT_EQ(501000, FindKeptPosition(Numbered(501).c_str()));

  ASSERT_TRUE(WriteKeptPositions());
  const std::string bytes = store.Bytes();
  size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  EXPECT_EQ(size_t(KEPT_FILES_MAX) + 1, lines);
  EXPECT_EQ(0u, bytes.find(std::string(HEADER) + "501000\t" + Utf8(Numbered(501)) + "\r\n1\t" + Utf8(Numbered(1)) +
                           "\r\n500000\t"));

  store.Reload();
  EXPECT_EQ(-1, FindKeptPosition(Numbered(2).c_str()));
  for (int i = 3; i <= 501; ++i) ASSERT_EQ(i * 1000, FindKeptPosition(Numbered(i).c_str())) << i;
  // The order came back too: one more new file drops the oldest, file 3.
  KeepPosition(L"C:\\new.mp3", 7);
  EXPECT_EQ(-1, FindKeptPosition(Numbered(3).c_str()));
  EXPECT_EQ(4000, FindKeptPosition(Numbered(4).c_str()));
  EXPECT_EQ(1, FindKeptPosition(Numbered(1).c_str()));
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
    KeepPosition(c.kept, 90000);
    EXPECT_EQ(c.same ? 90000 : -1, FindKeptPosition(c.asked));
    KeepPosition(c.asked, 120000);
    EXPECT_EQ(c.same ? 120000 : 90000, FindKeptPosition(c.kept)) << "one entry, or two";
    ForgetPosition(c.asked);
    EXPECT_EQ(c.same ? -1 : 90000, FindKeptPosition(c.kept));
  }
}

TEST(KeptPositions, PathsTheFileCannotHoldAreNotKept) {
  Store store;
  const std::wstring longest(KEPT_PATH_CAPACITY - 1, L'x');
  const std::wstring tooLong(KEPT_PATH_CAPACITY, L'x');
  const std::wstring cases[] = {L"", tooLong, L"C:\\a\tb.mp3", L"C:\\a\nb.mp3", std::wstring(L"C:\\\xD83C.mp3"),
                                std::wstring(L"C:\\\xDFB5.mp3")};
  for (const std::wstring& path : cases) {
    KeepPosition(path.c_str(), 5000);
    EXPECT_EQ(-1, FindKeptPosition(path.c_str())) << Utf8(path);
  }
  KeepPosition(L"C:\\a.mp3", -1);
  EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3")) << "a negative time";
  KeepPosition(longest.c_str(), 5000);
  EXPECT_EQ(5000, FindKeptPosition(longest.c_str()));
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) + "5000\t" + Utf8(longest) + "\r\n", store.Bytes());
  store.Reload();
  EXPECT_EQ(5000, FindKeptPosition(longest.c_str()));
}

// Each damaged line costs itself alone; the good lines around it, in their order, stay.
TEST(KeptPositions, ADamagedStoreCostsOnlyTheLinesItCannotRead) {
  const std::string overLong = "1000\t" + Utf8(std::wstring(KEPT_PATH_CAPACITY, L'y')) + "\r\n";
  const std::string bom = "\xEF\xBB\xBF";
  const std::string damaged = bom + HEADER +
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
  KeepPosition(L"C:\\good 3.mp3", 3500);
  ASSERT_TRUE(WriteKeptPositions());
  EXPECT_EQ(std::string(HEADER) +
                "3500\tC:\\good 3.mp3\r\n"
                "1000\tC:\\good 1.mp3\r\n"
                "2000\tC:\\good 2.mp3\r\n",
            store.Bytes());
}

// Not ours: nothing read, nothing written over it, nothing deleted.
TEST(KeptPositions, AForeignFileIsNeitherReadNorReplaced) {
  const std::string cases[] = {
      "Corvane kept positions 2\r\n1000\tC:\\a.mp3\r\n",  // a later format
      "1000\tC:\\a.mp3\r\n",                               // no first line
      "[Corvane]\r\noptions=2603\r\n",
      std::string("\xFF\xFE" "C\0:\0\\\0", 8),
      std::string(100000, 'z'),
  };
  for (const std::string& foreign : cases) {
    SCOPED_TRACE(foreign.substr(0, 30));
    Store store(&foreign);
    ASSERT_TRUE(store.loaded);
    EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));
    KeepPosition(L"C:\\b.mp3", 5000);
    EXPECT_EQ(5000, FindKeptPosition(L"C:\\b.mp3")) << "kept in memory all the same";
    EXPECT_FALSE(WriteKeptPositions());
    RemoveKeptPositions();
    EXPECT_EQ(foreign, store.Bytes());
    EXPECT_FALSE(Exists(store.temp));
  }
}

// A failed write leaves the old store byte for byte and no temporary file of
// ours; the change waits for the next write. (The read-only attribute is no
// fault here: Windows does not honour it on folders, and Wine moves a file over
// a read-only one.)
TEST(KeptPositions, AFailedWriteLeavesTheOldStoreWhole) {
  const std::string before = std::string(HEADER) + "1000\tC:\\a.mp3\r\n";
  enum class Fault { StoreHeldWithoutSharing, TemporaryNameHeld };
  const struct {
    Fault fault;
    const char* name;
  } cases[] = {
      {Fault::StoreHeldWithoutSharing, "the store held open without sharing: the move fails"},
      {Fault::TemporaryNameHeld, "the temporary's name held by another program: its creation fails"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store store(&before);
    KeepPosition(L"C:\\b.mp3", 2000);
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
    EXPECT_EQ(std::string(HEADER) + "2000\tC:\\b.mp3\r\n1000\tC:\\a.mp3\r\n", store.Bytes());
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
    KeepPosition(L"C:\\a.mp3", 5000);
    EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));
    EXPECT_FALSE(WriteKeptPositions());
  }
  plugin.host.iniDirectory = real;
}

TEST(KeptPositions, TheRemovalDeletesTheStoreAndKeepsNothingMoreThisRun) {
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "loaded" : "never loaded");
    const std::string before = std::string(HEADER) + "1000\tC:\\a.mp3\r\n";
    Store store(&before);
    store.plugin.host.WriteFile(store.temp, "left by a crash");
    if (!loaded) ResetKeptPositions();
    RemoveKeptPositions();
    EXPECT_FALSE(Exists(store.file));
    EXPECT_FALSE(Exists(store.temp));
    EXPECT_EQ(-1, FindKeptPosition(L"C:\\a.mp3"));
    KeepPosition(L"C:\\b.mp3", 2000);
    EXPECT_EQ(-1, FindKeptPosition(L"C:\\b.mp3"));
    EXPECT_FALSE(WriteKeptPositions());
    EXPECT_FALSE(Exists(store.file));
  }
}

}  // namespace
