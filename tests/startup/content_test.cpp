// Loading fixed content at start through the real DLL: a path, a media-library
// query with and without host-formatted titles, a library that misbehaves or is
// missing, and an empty text. The delayed start keeps the sequence apart from
// the rest of the initialisation.
#include <gtest/gtest.h>

#include "log_match.h"
#include "session.h"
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

struct Expected {
  std::wstring file;
  const wchar_t* title;  // null: added without a title
  int length;
};

struct Case {
  const char* name;
  const wchar_t* fileLoad;
  int useAtf;
  const wchar_t* titleFormat;
  Library library;
  std::vector<Row> content;  // between the clear and the length read after it
  std::vector<Expected> added;
  const wchar_t* query;      // the text the library received; null: none
};

const std::vector<sim::MediaLibrary::Item> RESULTS = {
    {L"C:\\music\\one.mp3", 181}, {L"C:\\music\\two.ogg", -1}, {L"D:\\three.flac", 2400}};

const std::vector<Row> LOOKUP = {S(REGISTER_NAME, ANY), S(LOOKUP_CODE, -1)};
std::vector<Row> Join(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Case CASES[] = {
    {"a path goes in one add request", L"C:\\music\\set.m3u", 0, L"%f", NORMAL, {S(ADD_ENTRY, ANY)},
     {{L"C:\\music\\set.m3u", nullptr, 0}}, nullptr},
    {"an empty text only clears", L"", 0, L"%f", NORMAL, {}, {}, nullptr},
    {"a query without titles", L"?genre = \"jazz\"", 0, L"%f", NORMAL,
     Join(LOOKUP, {SLib(RUN_QUERY), S(ADD_ENTRY, ANY), S(ADD_ENTRY, ANY), S(ADD_ENTRY, ANY), SLib(FREE_QUERY)}),
     {{L"C:\\music\\one.mp3", nullptr, 181}, {L"C:\\music\\two.ogg", nullptr, -1}, {L"D:\\three.flac", nullptr, 2400}},
     L"genre = \"jazz\""},
    {"a query with titles from the player", L"? rock", 1, L"Title %f", NORMAL,
     Join(LOOKUP, {SLib(RUN_QUERY), S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY), S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY),
                   S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY),
                   SLib(FREE_QUERY)}),
     {{L"C:\\music\\one.mp3", L"Title one", 181}, {L"C:\\music\\two.ogg", L"Title two", -1},
      {L"D:\\three.flac", L"Title three", 2400}},
     L" rock"},
    {"a player that writes no title adds a null one", L"?x", 1, L"", NORMAL,
     Join(LOOKUP, {SLib(RUN_QUERY), S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY), S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY),
                   S(FORMAT_TITLE, ANY), S(ADD_ENTRY, ANY),
                   SLib(FREE_QUERY)}),
     {{L"C:\\music\\one.mp3", nullptr, 181}, {L"C:\\music\\two.ogg", nullptr, -1}, {L"D:\\three.flac", nullptr, 2400}},
     L"x"},
    {"\"?\" alone is an empty query", L"?", 0, L"%f", NORMAL,
     Join(LOOKUP, {SLib(RUN_QUERY), S(ADD_ENTRY, ANY), S(ADD_ENTRY, ANY), S(ADD_ENTRY, ANY), SLib(FREE_QUERY)}),
     {{L"C:\\music\\one.mp3", nullptr, 181}, {L"C:\\music\\two.ogg", nullptr, -1}, {L"D:\\three.flac", nullptr, 2400}},
     L""},
    {"a run answered 0 adds nothing", L"?x", 0, L"%f", {true, 0, false, false, 0, 0},
     Join(LOOKUP, {SLib(RUN_QUERY), SLib(FREE_QUERY)}), {}, L"x"},
    {"a run answered 1 with null items adds nothing", L"?x", 1, L"%f", {true, 1, true, false, 0, 0},
     Join(LOOKUP, {SLib(RUN_QUERY), SLib(FREE_QUERY)}), {}, L"x"},
    {"a run answered 1 with a negative count adds nothing", L"?x", 1, L"%f", {true, 1, false, true, -3, 0},
     Join(LOOKUP, {SLib(RUN_QUERY), SLib(FREE_QUERY)}), {}, L"x"},
    {"no media library: the window is asked again for the free, the code is kept", L"?x", 0, L"%f",
     {false, 1, false, false, 0, 0}, Join(LOOKUP, {S(LOOKUP_CODE, -1)}), {}, nullptr},
    {"a lookup code of 65535 or lower is registered again and never sent", L"?x", 0, L"%f",
     {true, 1, false, false, 0, 65535}, {S(REGISTER_NAME, ANY), S(REGISTER_NAME, ANY)}, {}, nullptr},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class StartupContent : public ::testing::TestWithParam<Case> {};

TEST_P(StartupContent, ReplacesThePlaylist) {
  const Case& c = GetParam();
  sim::Host host;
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

  ASSERT_EQ(c.added.size(), host.enqueued.size());
  std::vector<std::wstring> playlist;
  for (size_t i = 0; i < c.added.size(); ++i) {
    const sim::EnqueuedEntry& got = host.enqueued[i];
    EXPECT_EQ(c.added[i].file, got.file);
    EXPECT_EQ(c.added[i].title != nullptr, got.hasTitle);
    if (c.added[i].title) EXPECT_EQ(c.added[i].title, got.title);
    EXPECT_EQ(c.added[i].length, got.length);
    playlist.push_back(c.added[i].file);
  }
  EXPECT_EQ(playlist, host.player.playlist);

  for (const sim::TitleRequestSeen& r : host.titleRequests) {
    EXPECT_NE(nullptr, r.file);
    EXPECT_EQ(r.file, r.fileAgain);
    EXPECT_EQ(0, r.field4);
    EXPECT_EQ(nullptr, r.field8);
    EXPECT_NE(nullptr, r.out);
    EXPECT_EQ(2048, r.outCapacity);
    EXPECT_EQ(nullptr, r.field24);
    EXPECT_EQ(nullptr, r.field28);
  }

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

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); }

INSTANTIATE_TEST_SUITE_P(Table, StartupContent, ::testing::ValuesIn(CASES), CaseName);

}  // namespace
