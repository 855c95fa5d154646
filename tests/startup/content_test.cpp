// Loading fixed content at start through the real DLL: a path, a media-library
// query with and without host-formatted titles, a library that misbehaves or is
// missing, and an empty text, each in the player 5.666 and the player 5.9, whose
// add-entry and library records differ. The delayed start keeps the sequence
// apart from the rest of the initialisation.
#include <gtest/gtest.h>

#include "log_match.h"
#include "session.h"
#include "test_names.h"
#include "state/settings.h"

using namespace expect;
using namespace session;

namespace {

const DWORD LOAD = OPT_LOAD_ON_START | OPT_DELAY_AUTOPLAY;

struct Library {
  bool present;
  LRESULT runAnswer;
  bool nullItems;
  bool overrideCount;
  int count;
  int lookupCode;  // non-zero: the player hands out this code for the name
};
const Library NORMAL = {true, 1, false, false, 0, 0};

// Without a title the player takes the file alone and reads no length.
const std::optional<int> NOT_READ;

struct Expected {
  std::wstring file;
  const wchar_t* title;  // null: added without a title
  std::optional<int> length;
};

struct Case {
  const char* name;
  const wchar_t* fileLoad;
  int useAtf;
  const wchar_t* titleFormat;  // the player's own
  Library library;
  std::vector<Row> content;  // between the clear and the length read after it
  std::vector<Expected> added;
  const wchar_t* query;      // the text the library received; null: none
};

sim::MediaLibrary::Item Item(const wchar_t* file, int length, const wchar_t* artist, const wchar_t* title) {
  sim::MediaLibrary::Item item;
  item.file = file;
  item.length = length;
  item.artist = artist;
  item.title = title;
  return item;
}
// The last one has neither artist nor title: the player's format makes nothing of it.
const std::vector<sim::MediaLibrary::Item> RESULTS = {Item(L"C:\\music\\one.mp3", 181, L"Ann", L"One"),
                                                      Item(L"C:\\music\\two.ogg", -1, L"", L"Two"),
                                                      Item(L"D:\\three.flac", 2400, L"", L"")};
const DWORD MODELS[] = {sim::PLAYER_5_666, sim::PLAYER_5_9};
const wchar_t PLAYER_FORMAT[] = L"[%artist% - ]%title%";

const std::vector<Row> LOOKUP = {S(REGISTER_NAME, ANY), S(LOOKUP_CODE, -1)};
std::vector<Row> Join(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Case CASES[] = {
    {"a path goes in one add request", L"C:\\music\\set.m3u", 0, PLAYER_FORMAT, NORMAL, {S(ADD_ENTRY, ANY)},
     {{L"C:\\music\\set.m3u", nullptr, NOT_READ}}, nullptr},
    {"an empty text only clears", L"", 0, PLAYER_FORMAT, NORMAL, {}, {}, nullptr},
    {"a query without titles", L"?genre = \"jazz\"", 0, PLAYER_FORMAT, NORMAL,
     Join(LOOKUP, {SLib(RUN_QUERY), S(ADD_ENTRY, ANY), S(ADD_ENTRY, ANY), S(ADD_ENTRY, ANY), SLib(FREE_QUERY)}),
     {{L"C:\\music\\one.mp3", nullptr, NOT_READ}, {L"C:\\music\\two.ogg", nullptr, NOT_READ},
      {L"D:\\three.flac", nullptr, NOT_READ}},
     L"genre = \"jazz\""},
    {"a query with titles from the item's fields", L"? rock", 1, PLAYER_FORMAT, NORMAL,
     Join(LOOKUP, {SLib(RUN_QUERY), S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY), S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY),
                   S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY),
                   SLib(FREE_QUERY)}),
     {{L"C:\\music\\one.mp3", L"Ann - One", 181}, {L"C:\\music\\two.ogg", L"Two", -1},
      {L"D:\\three.flac", nullptr, NOT_READ}},
     L" rock"},
    {"a player that writes no title adds a null one", L"?x", 1, L"", NORMAL,
     Join(LOOKUP, {SLib(RUN_QUERY), S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY), S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY),
                   S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY),
                   SLib(FREE_QUERY)}),
     {{L"C:\\music\\one.mp3", nullptr, NOT_READ}, {L"C:\\music\\two.ogg", nullptr, NOT_READ},
      {L"D:\\three.flac", nullptr, NOT_READ}},
     L"x"},
    {"\"?\" alone is an empty query", L"?", 0, PLAYER_FORMAT, NORMAL,
     Join(LOOKUP, {SLib(RUN_QUERY), S(ADD_ENTRY, ANY), S(ADD_ENTRY, ANY), S(ADD_ENTRY, ANY), SLib(FREE_QUERY)}),
     {{L"C:\\music\\one.mp3", nullptr, NOT_READ}, {L"C:\\music\\two.ogg", nullptr, NOT_READ},
      {L"D:\\three.flac", nullptr, NOT_READ}},
     L""},
    {"a run answered 0 adds nothing", L"?x", 0, PLAYER_FORMAT, {true, 0, false, false, 0, 0},
     Join(LOOKUP, {SLib(RUN_QUERY), SLib(FREE_QUERY)}), {}, L"x"},
    {"a run answered 1 with null items adds nothing", L"?x", 1, PLAYER_FORMAT, {true, 1, true, false, 0, 0},
     Join(LOOKUP, {SLib(RUN_QUERY), SLib(FREE_QUERY)}), {}, L"x"},
    {"a run answered 1 with a negative count adds nothing", L"?x", 1, PLAYER_FORMAT, {true, 1, false, true, -3, 0},
     Join(LOOKUP, {SLib(RUN_QUERY), SLib(FREE_QUERY)}), {}, L"x"},
    {"no media library: the window is asked again for the free, the code is kept", L"?x", 0, PLAYER_FORMAT,
     {false, 1, false, false, 0, 0}, Join(LOOKUP, {S(LOOKUP_CODE, -1)}), {}, nullptr},
    {"a lookup code of 65535 or lower is registered again and never sent", L"?x", 0, PLAYER_FORMAT,
     {true, 1, false, false, 0, 65535}, {S(REGISTER_NAME, ANY), S(REGISTER_NAME, ANY)}, {}, nullptr},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class StartupContent : public ::testing::TestWithParam<Case> {};

TEST_P(StartupContent, ReplacesThePlaylist) {
  const Case& c = GetParam();
  for (DWORD version : MODELS) {
    SCOPED_TRACE("player " + std::string(sim::ReleaseOf(version).name));
    sim::HostOptions options;
    options.version = version;
    sim::Host host(options);
    FillPlaylist(host, 4);
    host.player.position = 2;
    host.titleFormat = c.titleFormat;
    host.library.present = c.library.present;
    host.options.misbehave.library.runAnswer = c.library.runAnswer;
    host.options.misbehave.library.nullItems = c.library.nullItems;
    host.options.misbehave.library.overrideCount = c.library.overrideCount;
    host.options.misbehave.library.count = c.library.count;
    host.options.misbehave.library.lookupCode = c.library.lookupCode;
    host.library.results = RESULTS;
    WriteSaved(host, {LOAD, 0, 0, 0});
    SetText(host, L"file_load", c.fileLoad);
    SetNumber(host, L"use_atf", c.useAtf);
    ASSERT_TRUE(Start(host));
    host.ClearLog();
    host.Pump();

    std::vector<Row> want = {P(STARTUP_CODE, 0), S(GET_LIST_LENGTH), S(VOLUME, ASK_VOLUME), S(VOLUME, 0),
                             S(CLEAR_PLAYLIST)};
    want = Join(want, c.content);
    want = Join(want, {S(GET_LIST_LENGTH), S(GET_LIST_POSITION), S(GET_ENTRY_FILE, 0), P(VOLUME, 200)});
    EXPECT_TRUE(LogMatches(host, want));

    // What the player took, read in its own release's record.
    ASSERT_EQ(c.added.size(), host.enqueued.size());
    std::vector<std::wstring> playlist;
    for (size_t i = 0; i < c.added.size(); ++i) {
      const sim::EnqueuedEntry& got = host.enqueued[i];
      EXPECT_EQ(c.added[i].file, got.file);
      EXPECT_EQ(c.added[i].title != nullptr, got.hasTitle);
      if (c.added[i].title) EXPECT_EQ(c.added[i].title, got.title);
      EXPECT_EQ(c.added[i].length, got.length);
      EXPECT_FALSE(got.hasExt);
      playlist.push_back(c.added[i].file);
    }
    EXPECT_EQ(playlist, host.player.playlist);

    // Titles are made from the items through the tag routine, with no file opened.
    for (const sim::TitleRequestSeen& r : host.titleRequests) {
      EXPECT_NE(nullptr, r.file);
      EXPECT_EQ(0, r.readFileTags);
      EXPECT_EQ(nullptr, r.format) << "the player's own format";
      EXPECT_NE(nullptr, r.context);
      EXPECT_NE(nullptr, r.out);
      EXPECT_EQ(2048, r.outCapacity);
      EXPECT_NE(nullptr, r.tag);
    }
    EXPECT_TRUE(host.filesOpened.empty());

    for (const auto& registration : host.registrations) {
      if (registration.first == "LibraryGetWnd") EXPECT_FALSE(registration.second) << "the name goes as 8-bit text";
    }
    if (c.query) {
      ASSERT_EQ(1u, host.library.queries.size());
      EXPECT_EQ(c.query, host.library.queries[0]);
      EXPECT_EQ(0, host.library.uncleanQueries);
      // Freed once, with the very record that was run.
      EXPECT_EQ(1, host.library.frees);
      EXPECT_EQ(0, host.library.freesOfUnknown);
    } else {
      EXPECT_TRUE(host.library.queries.empty());
    }
    host.Exit();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StartupContent, ::testing::ValuesIn(CASES), test_names::ByName<Case>);

}  // namespace

namespace {

// Every field the library holds reaches the title as the player's own library
// writes it, in the item record of each release: a reader of the other layout
// would take the library's unset pointer for the album, or the track count for
// the length. The item record holds no disc, rating, play count, bit rate or
// bpm: the player answers those itself, and knows none of them.
TEST(LibraryTitles, MadeFromEveryFieldOfTheItem) {
  sim::MediaLibrary::Item full;
  full.file = L"C:\\music\\full.mp3";
  full.length = 300;
  full.title = L"Title";
  full.album = L"Album";
  full.artist = L"Artist";
  full.comment = L"Comment";
  full.genre = L"Genre";
  full.albumArtist = L"Band";
  full.replayGainAlbum = L"-6.1 dB";
  full.replayGainTrack = L"-7.2 dB";
  full.publisher = L"Label";
  full.composer = L"Composer";
  full.year = 999;
  full.track = 4;
  full.tracks = 12;
  sim::MediaLibrary::Item single;
  single.file = L"C:\\singles\\seven.mp3";
  single.length = 200;
  single.title = L"Seven";
  single.year = 2001;
  single.track = 7;
  sim::MediaLibrary::Item bare;
  bare.file = L"C:\\music\\bare.mp3";
  bare.length = 60;
  bare.title = L"Bare";
  const wchar_t FORMAT[] = L"%artist%|%album%|%title%|%albumartist%|%comment%|%genre%|%composer%|%publisher%|"
                           L"%year%|%tracknumber%|%track%|%replaygain_album_gain%|%replaygain_track_gain%|"
                           L"%filename%|%folder%|%totaltracks%|%disc%|%rating%|%playcount%|%bitrate%|%bpm%|"
                           L"[%album% ]end";
  for (DWORD version : MODELS) {
    SCOPED_TRACE("player " + std::string(sim::ReleaseOf(version).name));
    sim::HostOptions options;
    options.version = version;
    sim::Host host(options);
    host.titleFormat = FORMAT;
    host.library.results = {full, single, bare};
    WriteSaved(host, {OPT_LOAD_ON_START, 0, 0, 0});
    SetText(host, L"file_load", L"?all");
    SetNumber(host, L"use_atf", 1);
    ASSERT_TRUE(Start(host));
    host.Pump();

    ASSERT_EQ(3u, host.enqueued.size());
    EXPECT_EQ(L"Artist|Album|Title|Band|Comment|Genre|Composer|Label|0999|04/12|04/12|-6.1 dB|-7.2 dB|"
              L"C:\\music\\full.mp3|music|||||||Album end",
              host.enqueued[0].title);
    EXPECT_EQ(std::optional<int>(300), host.enqueued[0].length);
    EXPECT_EQ(L"||Seven||||||2001|07|07|||C:\\singles\\seven.mp3|singles|||||||end", host.enqueued[1].title);
    // A field the item lacks is empty; the player does not look elsewhere for it.
    EXPECT_EQ(L"||Bare|||||||||||C:\\music\\bare.mp3|music|||||||end", host.enqueued[2].title);
    EXPECT_EQ(std::optional<int>(60), host.enqueued[2].length);
    EXPECT_TRUE(host.filesOpened.empty());
    host.Exit();
  }
}

}  // namespace
