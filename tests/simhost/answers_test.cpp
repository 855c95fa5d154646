// The simulated player answers as the real player of its release does: the
// codes asked of its main window, the records it reads and its library writes,
// and the titles it makes. A plug-in is checked only as well as these hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simhost.h"

using namespace sim;
using namespace sim::code;

namespace {

LRESULT Ask(Host& host, long code, WPARAM argument = 0) { return host.SendToMain(WM_USER, argument, code); }

// Paused counts as playing for the time and the jump; stopped, only the entry's
// cached length is known (every entry's here: 240 s).
TEST(Answers, PlayTimeAndJumpAsThePlayerGivesThem) {
  struct Case {
    const char* name;
    int state;
    int entries;
    long jumpTo;
    LRESULT timeAnswer, jumpAnswer;
    int timeAfter;
    LRESULT seconds, milliseconds;  // the length: 105 with 1 and with 2
  } cases[] = {
      {"stopped: no time, no jump, the cached length", play_state::STOPPED, 1, 5000, -1, -1, 7000, 240, 240000},
      {"stopped on an empty list: no length", play_state::STOPPED, 0, 5000, -1, -1, 7000, -1, -1},
      {"paused: the time, and a jump like playing", play_state::PAUSED, 1, 90000, 7000, 0, 90000, 240, 240000},
      {"paused: a jump before the start is to the start", play_state::PAUSED, 1, -5, 7000, 0, 0, 240, 240000},
      {"playing", play_state::PLAYING, 1, 90000, 7000, 0, 90000, 240, 240000},
      {"playing: a negative jump is to the start", play_state::PLAYING, 1, -1, 7000, 0, 0, 240, 240000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    for (int i = 0; i < c.entries; ++i) host.player.playlist.push_back(L"C:\\music\\a.mp3");
    host.player.state = c.state;
    host.player.timeMs = 7000;
    EXPECT_EQ(c.timeAnswer, Ask(host, GET_PLAY_TIME));
    EXPECT_EQ(c.seconds, Ask(host, GET_PLAY_TIME, 1));
    EXPECT_EQ(c.milliseconds, Ask(host, GET_PLAY_TIME, 2));
    EXPECT_EQ(c.jumpAnswer, Ask(host, JUMP_TO_TIME, WPARAM(c.jumpTo)));
    EXPECT_EQ(c.timeAfter, host.player.timeMs);
  }
}

// The position is clamped to the list, from its first entry to its last.
TEST(Answers, ListPositionClampedToTheList) {
  struct Case {
    long asked;
    int position;
  } cases[] = {{-2, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    Host host;
    host.player.playlist = {L"C:\\a.mp3", L"C:\\b.mp3", L"C:\\c.mp3"};
    host.player.position = 1;
    Ask(host, SET_LIST_POSITION, WPARAM(c.asked));
    EXPECT_EQ(c.position, Ask(host, GET_LIST_POSITION));
  }
}

// The playlist file is written only when the list changed since the last write;
// an empty list is not written and answers -1.
TEST(Answers, PlaylistFileWrittenOnlyWhenTheListChanged) {
  Host host;
  EXPECT_EQ(-1, Ask(host, SAVE_PLAYLIST, 2));
  EXPECT_EQ(0, host.player.playlistFileWrites);
  const wchar_t file[] = L"C:\\music\\a.mp3";
  const void* entry[4] = {file, nullptr, nullptr, nullptr};
  Ask(host, ADD_ENTRY, reinterpret_cast<WPARAM>(entry));
  EXPECT_EQ(0, Ask(host, SAVE_PLAYLIST, 2));
  EXPECT_EQ(1, host.player.playlistFileWrites);
  Ask(host, SAVE_PLAYLIST, 2);
  Ask(host, SAVE_PLAYLIST_AND_SETTINGS, 2);
  EXPECT_EQ(1, host.player.playlistFileWrites) << "unchanged since";
  Ask(host, ADD_ENTRY, reinterpret_cast<WPARAM>(entry));
  Ask(host, SAVE_PLAYLIST_AND_SETTINGS, 0);
  EXPECT_EQ(1, host.player.playlistFileWrites) << "settings only";
  Ask(host, SAVE_PLAYLIST_AND_SETTINGS, 2);
  EXPECT_EQ(2, host.player.playlistFileWrites);
}

// The restart in safe mode came with 5.64: before, its code is one the player
// does not handle, and it restarts nothing.
TEST(Answers, RestartInSafeModeFrom564) {
  for (DWORD version : {DWORD(0x5063), DWORD(0x5064), PLAYER_5_9}) {
    SCOPED_TRACE(version);
    HostOptions options;
    options.version = version;
    Host host(options);
    LRESULT answer = Ask(host, RESTART_SAFE_MODE);
    if (version < 0x5064) {
      EXPECT_EQ(1, answer);
      EXPECT_TRUE(host.sessionEvents.empty());
      EXPECT_TRUE(IsWindow(host.mainWindow));
    } else {
      ASSERT_FALSE(host.sessionEvents.empty());
      EXPECT_EQ("restart in safe mode asked", host.sessionEvents[0]);
      EXPECT_FALSE(IsWindow(host.mainWindow));
    }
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
      EXPECT_EQ(L"(left unset by the library)", TextAt(got, 8)) << "ext is left unset, readable";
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

const wchar_t SONG[] = L"C:\\music\\song.mp3";

TEST(Titles, TheTagRoutineFirstTheFileOnlyWhenAsked) {
  const wchar_t FORMAT[] = L"%artist%|%album%|%title%|%filename%|%folder%|[%genre% ]end";
  struct Case {
    const char* name;
    int readFileTags;
    TitleTagRoutine tag;
    const wchar_t* title;
    bool opened;
  } cases[] = {
      {"no routine: the file name's fields alone", 0, nullptr, L"|||C:\\music\\song.mp3|music|end", false},
      {"no routine, file tags asked: the file is opened", 1, nullptr,
       L"Ann|Best|Song|C:\\music\\song.mp3|music|Jazz end", true},
      {"routine: its empty answers stay empty", 1, TableTag, L"||From the routine|C:\\music\\song.mp3|music|Jazz end",
       true},
      {"routine without file tags", 0, TableTag, L"||From the routine|C:\\music\\song.mp3|music|end", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    MediaLibrary::Item item;
    item.file = SONG;
    item.artist = L"Ann";
    item.album = L"Best";
    item.title = L"Song";
    item.genre = L"Jazz";
    host.library.results = {item};
    wchar_t out[64];
    TitleRequestSeen request = {SONG, c.readFileTags, FORMAT, nullptr, out, 64, c.tag, CountRelease};
    released = 0;
    Ask(host, FORMAT_TITLE, reinterpret_cast<WPARAM>(&request));
    EXPECT_EQ(c.title, std::wstring(out));
    EXPECT_EQ(c.opened ? 1u : 0u, host.filesOpened.size());
    EXPECT_EQ(c.tag ? 2 : 0, released) << "each text answer handed back, never -1";
  }
}

// A tag routine whose answers a case sets by name; every name asked and every
// answer handed back is noted.
struct Answers {
  std::vector<std::pair<std::wstring, wchar_t*>> table;
  std::vector<std::wstring> asked;
  std::vector<const wchar_t*> freed;
};
wchar_t* const MINUS_ONE = reinterpret_cast<wchar_t*>(-1);
wchar_t* __cdecl AnswerFromTable(const wchar_t* tag, void* context) {
  Answers* a = static_cast<Answers*>(context);
  a->asked.push_back(tag);
  for (const auto& row : a->table) {
    if (row.first == tag) return row.second;
  }
  return nullptr;
}
void __cdecl NoteFreed(wchar_t* text, void* context) { static_cast<Answers*>(context)->freed.push_back(text); }

wchar_t TEXT_A[] = L"A";
wchar_t EMPTY[] = L"";

// Each field is asked every time it appears, the branch $if2 does not take
// included; -1 and "" are empty and found nowhere else, a null answer falls back
// to the player's own fields (the path as given, its folder), and only -1 is
// not handed back. Empty is never found inside [ ].
TEST(Titles, EachAnswerOfTheTagRoutineAsThePlayerTakesIt) {
  struct Case {
    const char* name;
    const wchar_t* format;  // null: the player's default
    std::vector<std::pair<std::wstring, wchar_t*>> table;
    const wchar_t* title;
    std::vector<std::wstring> asked;
    std::vector<const wchar_t*> freed;
  } cases[] = {
      {"the default format, title answered", nullptr, {{L"artist", TEXT_A}, {L"title", TEXT_A}}, L"A - A",
       {L"artist", L"title", L"filename"}, {TEXT_A, TEXT_A}},
      {"the default format, no answers: the file part of the path", nullptr, {}, L"song.mp3",
       {L"artist", L"title", L"filename"}, {}},
      {"the default format, an empty title is not found", nullptr, {{L"title", EMPTY}}, L"song.mp3",
       {L"artist", L"title", L"filename"}, {EMPTY}},
      {"the default format, a title of -1 is not found", nullptr, {{L"title", MINUS_ONE}}, L"song.mp3",
       {L"artist", L"title", L"filename"}, {}},
      {"a field asked each time it appears", L"%title%%title%", {{L"title", TEXT_A}}, L"AA", {L"title", L"title"},
       {TEXT_A, TEXT_A}},
      {"null falls back to the player's fields; others are unknown", L"%filename%|%folder%|%genre%", {},
       L"C:\\music\\song.mp3|music|", {L"filename", L"folder", L"genre"}, {}},
      {"-1 is empty with no fallback", L"%filename%|%folder%", {{L"filename", MINUS_ONE}, {L"folder", MINUS_ONE}},
       L"|", {L"filename", L"folder"}, {}},
      {"\"\" is empty with no fallback, and handed back", L"%filename%|[x%folder%]", {{L"folder", EMPTY}},
       L"C:\\music\\song.mp3|", {L"filename", L"folder"}, {EMPTY}},
      {"a block shown for a found field", L"[<%artist%>]", {{L"artist", TEXT_A}}, L"<A>", {L"artist"}, {TEXT_A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    Answers answers;
    answers.table = c.table;
    wchar_t out[64];
    TitleRequestSeen request = {SONG, 0, c.format, &answers, out, 64, AnswerFromTable, NoteFreed};
    Ask(host, FORMAT_TITLE, reinterpret_cast<WPARAM>(&request));
    EXPECT_EQ(c.title, std::wstring(out));
    EXPECT_EQ(c.asked, answers.asked);
    EXPECT_EQ(c.freed, answers.freed);
  }
}

// Without a file name the player writes nothing, not even a terminator, and asks
// nothing; a null tag routine is allowed.
TEST(Titles, NoFileNameLeavesTheOutputAlone) {
  for (const wchar_t* file : {static_cast<const wchar_t*>(nullptr), L""}) {
    for (TitleTagRoutine tag : {TitleTagRoutine(nullptr), TitleTagRoutine(AnswerFromTable)}) {
      SCOPED_TRACE(file ? "empty file name" : "null file name");
      Host host;
      Answers answers;
      wchar_t out[8] = {L'k', L'e', L'p', L't', 0, L'z', L'z', L'z'};
      TitleRequestSeen request = {file, 0, L"x%title%", &answers, out, 8, tag, NoteFreed};
      Ask(host, FORMAT_TITLE, reinterpret_cast<WPARAM>(&request));
      EXPECT_EQ(0, std::memcmp(out, L"kept\0zzz", sizeof out));
      EXPECT_TRUE(answers.asked.empty());
    }
  }
}

}  // namespace
