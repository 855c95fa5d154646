// The simulated player answers as the real player of its release does: the
// codes asked of its main window, the records it reads and its library writes,
// and the titles it makes. A plug-in is checked only as well as these hold.
#include <gtest/gtest.h>

#include <cstring>

#include "simhost.h"

using namespace sim;
using namespace sim::code;

namespace {

LRESULT Ask(Host& host, long code, WPARAM argument = 0) { return host.SendToMain(WM_USER, argument, code); }

TEST(Answers, PlayTimeAndJumpAsThePlayerGivesThem) {
  struct Case {
    const char* name;
    int state;
    long jumpTo;
    LRESULT timeAnswer, jumpAnswer;
    int timeAfter;
  } cases[] = {
      {"stopped: no time, no jump", play_state::STOPPED, 5000, -1, -1, 7000},
      {"paused: a jump before the start is to the start", play_state::PAUSED, -5, 7000, 0, 0},
      {"playing", play_state::PLAYING, 90000, 7000, 0, 90000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    host.player.playlist = {L"C:\\music\\a.mp3"};
    host.player.state = c.state;
    host.player.timeMs = 7000;
    EXPECT_EQ(c.timeAnswer, Ask(host, GET_PLAY_TIME));
    EXPECT_EQ(c.jumpAnswer, Ask(host, JUMP_TO_TIME, WPARAM(c.jumpTo)));
    EXPECT_EQ(c.timeAfter, host.player.timeMs);
  }
}

TEST(Answers, CodesThePlayerDoesNotHandleAnswerOne) {
  for (DWORD version : {DWORD(0x5057), DWORD(0x5058), PLAYER_5_9}) {
    SCOPED_TRACE(version);
    HostOptions options;
    options.version = version;
    Host host(options);
    EXPECT_EQ(1, Ask(host, 777));
    // The wide INI codes came with 5.58.
    for (long code : {long(GET_INI_FILE), long(GET_INI_FOLDER)}) {
      LRESULT answer = Ask(host, code);
      if (version < 0x5058) {
        EXPECT_EQ(1, answer);
      } else {
        ASSERT_GT(ULONG_PTR(answer), 0xFFFFu);
        const std::wstring want = code == GET_INI_FILE ? host.iniFile : host.iniDirectory;
        EXPECT_EQ(want, reinterpret_cast<const wchar_t*>(answer));
      }
    }
  }
}

TEST(Answers, NamesAreNarrowOneCodeEachWhateverTheCase) {
  Host host;
  const LRESULT corvane = Ask(host, REGISTER_NAME, reinterpret_cast<WPARAM>("corvane"));
  EXPECT_EQ(0x10001, corvane);
  EXPECT_EQ(corvane, Ask(host, REGISTER_NAME, reinterpret_cast<WPARAM>("CorVane")));
  // A UTF-16 name is its first letter.
  const LRESULT c = Ask(host, REGISTER_NAME, reinterpret_cast<WPARAM>(L"corvane"));
  EXPECT_EQ(0x10002, c);
  EXPECT_EQ(c, Ask(host, REGISTER_NAME, reinterpret_cast<WPARAM>("C")));
  EXPECT_EQ(0x10003, Ask(host, REGISTER_NAME, reinterpret_cast<WPARAM>("LibraryGetWnd")));
  ASSERT_EQ(5u, host.registrations.size());
  EXPECT_EQ("c", host.registrations[2].first);
  EXPECT_TRUE(host.registrations[2].second) << "noted as having looked like UTF-16";
}

DWORD Word(const void* pointer) { return DWORD(reinterpret_cast<uintptr_t>(pointer)); }

// Each release's reader given the record of its own layout and of the other:
// the 5.9 reader takes a 12-byte record's length for its text pointer `ext`
// (which it would copy, and fault on) and the length from past the record; the
// 5.666 reader takes a 16-byte record's `ext` for the length.
TEST(EntryRecords, EachReaderTakesTheOtherLayoutWrongly) {
  const wchar_t file[] = L"C:\\music\\a.mp3";
  const wchar_t title[] = L"A";
  const DWORD PAST_THE_RECORD = 0x7777;
  const DWORD classic[4] = {Word(file), Word(title), 181, PAST_THE_RECORD};
  const DWORD extended[4] = {Word(file), Word(title), 0, 181};
  const DWORD untitled[4] = {Word(file), 0, 181, 0xBAD};
  const Release old = ReleaseOf(PLAYER_5_666), now = ReleaseOf(PLAYER_5_9);
  struct Case {
    const char* name;
    const Release& release;
    const DWORD* record;
    DWORD ext;
    std::optional<int> length;
  } cases[] = {
      {"5.666, 12 bytes", old, classic, 0, 181},
      {"5.9, 16 bytes", now, extended, 0, 181},
      {"5.9, 12 bytes: the length is the text pointer", now, classic, 181, int(PAST_THE_RECORD)},
      {"5.666, 16 bytes: the null text pointer is the length", old, extended, 0, 0},
      {"5.666, no title: the file alone", old, untitled, 0, std::nullopt},
      {"5.9, no title: the file alone", now, untitled, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryRecordRead read = ReadEntryRecord(c.release, c.record);
    EXPECT_EQ(file, read.file);
    EXPECT_EQ(c.record[1] ? title : nullptr, read.title);
    EXPECT_EQ(c.ext, Word(read.ext));
    EXPECT_EQ(c.length, read.length);
  }
}

// The query record as the plug-in hands it to the library.
struct Query {
  const wchar_t* text;
  int maxResults;
  BYTE* items;
  int count;
  int libraryUse;
};

DWORD WordAt(const BYTE* item, size_t offset) {
  DWORD word;
  std::memcpy(&word, item + offset, 4);
  return word;
}
std::wstring TextAt(const BYTE* item, size_t offset) {
  return reinterpret_cast<const wchar_t*>(uintptr_t(WordAt(item, offset)));
}

// From 5.66 the item holds `ext` after the title, left unset: everything from
// the album on sits 4 bytes further, and a reader of the older layout takes the
// track count for the length.
TEST(LibraryItems, InTheLayoutOfTheRelease) {
  MediaLibrary::Item item;
  item.file = L"C:\\music\\a.mp3";
  item.title = L"Title";
  item.album = L"Album";
  item.composer = L"Composer";
  item.year = 2001;
  item.track = 3;
  item.tracks = 11;
  item.length = 245;
  struct Case {
    DWORD version;
    size_t album, composer, year, length;
    bool ext;
  } cases[] = {{0x5064, 8, 40, 44, 56, false}, {PLAYER_5_666, 12, 44, 48, 60, true}, {PLAYER_5_9, 12, 44, 48, 60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    HostOptions options;
    options.version = c.version;
    Host host(options);
    host.library.results = {item};
    Query query = {L"x", 0, nullptr, 0, 0};
    ASSERT_EQ(1, SendMessageW(LibraryWindowFor(&host), library::REQUEST_MESSAGE, reinterpret_cast<WPARAM>(&query),
                              library::RUN_QUERY));
    ASSERT_EQ(1, query.count);
    const BYTE* got = query.items;
    EXPECT_EQ(item.file, TextAt(got, 0));
    EXPECT_EQ(item.title, TextAt(got, 4));
    EXPECT_EQ(item.album, TextAt(got, c.album));
    EXPECT_EQ(item.composer, TextAt(got, c.composer));
    EXPECT_EQ(2001u, WordAt(got, c.year));
    EXPECT_EQ(245u, WordAt(got, c.length));
    if (c.ext) {
      EXPECT_EQ(11u, WordAt(got, 56)) << "a classic reader's length";
      MEMORY_BASIC_INFORMATION unset = {};
      VirtualQuery(reinterpret_cast<void*>(uintptr_t(WordAt(got, 8))), &unset, sizeof unset);
      EXPECT_NE(DWORD(MEM_COMMIT), unset.State) << "ext faults when read";
    }
    SendMessageW(LibraryWindowFor(&host), library::REQUEST_MESSAGE, reinterpret_cast<WPARAM>(&query),
                 library::FREE_QUERY);
  }
}

// A tag routine that answers from a small table: -1 and "" are its empty answers.
wchar_t* __cdecl TableTag(const wchar_t* tag, void*) {
  if (lstrcmpW(tag, L"artist") == 0) return reinterpret_cast<wchar_t*>(-1);
  if (lstrcmpW(tag, L"album") == 0) return const_cast<wchar_t*>(L"");
  if (lstrcmpW(tag, L"title") == 0) return const_cast<wchar_t*>(L"From the routine");
  return nullptr;
}
int released;
void __cdecl CountRelease(wchar_t*, void*) { ++released; }

TEST(Titles, TheTagRoutineFirstTheFileOnlyWhenAsked) {
  const wchar_t FORMAT[] = L"%artist%|%album%|%title%|%filename%|%folder%|[%genre% ]end";
  struct Case {
    const char* name;
    int readFileTags;
    TitleTagRoutine tag;
    const wchar_t* title;
    bool opened;
  } cases[] = {
      {"no routine: the file name's fields alone", 0, nullptr, L"|||song|music|end", false},
      {"no routine, file tags asked: the file is opened", 1, nullptr, L"Ann|Best|Song|song|music|Jazz end", true},
      {"routine: its empty answers stay empty", 1, TableTag, L"||From the routine|song|music|Jazz end", true},
      {"routine without file tags", 0, TableTag, L"||From the routine|song|music|end", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    MediaLibrary::Item item;
    item.file = L"C:\\music\\song.mp3";
    item.artist = L"Ann";
    item.album = L"Best";
    item.title = L"Song";
    item.genre = L"Jazz";
    host.library.results = {item};
    wchar_t out[64];
    TitleRequestSeen request = {item.file.c_str(), c.readFileTags, FORMAT, nullptr, out, 64, c.tag, CountRelease};
    released = 0;
    Ask(host, FORMAT_TITLE, reinterpret_cast<WPARAM>(&request));
    EXPECT_EQ(c.title, std::wstring(out));
    EXPECT_EQ(c.opened ? 1u : 0u, host.filesOpened.size());
    EXPECT_EQ(c.tag ? 2 : 0, released) << "each text answer handed back, never -1";
  }
}

}  // namespace
