// The player's version picks the records the real DLL exchanges with it, and
// each bound shows where a user looks: the titles a media-library query puts in
// the playlist, and the page's name in the Preferences tree. Each row is a
// player at a bound or just past it, so that a bound moved by one release turns
// some row's titles, lengths or name into another's.
#include <gtest/gtest.h>

#include "session.h"
#include "state/settings.h"
#include "resources/resource.h"

using namespace session;

namespace {

sim::MediaLibrary::Item Item(const wchar_t* file, int length, const wchar_t* artist, const wchar_t* title,
                             const wchar_t* album) {
  sim::MediaLibrary::Item item;
  item.file = file;
  item.length = length;
  item.artist = artist;
  item.title = title;
  item.album = album;
  item.year = 1999;
  item.track = 3;
  item.tracks = 9;
  return item;
}

// What the playlist holds after the query: a title and length for each entry
// when the player and the plug-in agree on both records, else the files alone.
struct QueryCase {
  DWORD version;
  const char* why;
  bool titled;
};
const QueryCase QUERY_CASES[] = {
    {0x5064, "the last player of the classic library items", true},
    {0x5065, "between the item layouts: neither is known, no title", false},
    {0x5066, "the first player of the extended library items, classic add-entry record", true},
    {0x5067, "past 5.666: the add-entry record is not known, no title", false},
    {0x508F, "the last player before 5.9: the add-entry record is not known, no title", false},
    {0x5090, "the first player of the extended add-entry record", true},
};

TEST(PlayerVersions, ALibraryQueryIsTitledOnlyWhereBothRecordsAreKnown) {
  const std::vector<sim::MediaLibrary::Item> results = {
      Item(L"C:\\music\\one.mp3", 181, L"Ann", L"One", L"First"),
      Item(L"C:\\music\\two.ogg", 242, L"Bo", L"Two", L"Second"),
      Item(L"D:\\three.flac", 2400, L"Cy", L"Three", L"Third")};
  for (const QueryCase& c : QUERY_CASES) {
    SCOPED_TRACE(::testing::Message() << "player 0x" << std::hex << c.version << ": " << c.why);
    sim::HostOptions options;
    options.version = c.version;
    sim::Host host(options);
    host.titleFormat = L"%artist% - %title% (%album%, %year%, %tracknumber%)";
    host.library.results = results;
    WriteSaved(host, {OPT_LOAD_ON_START, 0, 0, 0});
    SetText(host, L"file_load", L"?all");
    SetNumber(host, L"use_atf", 1);
    ASSERT_TRUE(Start(host));
    host.Pump();

    ASSERT_EQ(results.size(), host.enqueued.size());
    for (size_t i = 0; i < results.size(); ++i) {
      const sim::EnqueuedEntry& got = host.enqueued[i];
      const sim::MediaLibrary::Item& item = results[i];
      EXPECT_EQ(item.file, got.file) << "entry " << i;
      EXPECT_FALSE(got.hasExt) << "entry " << i;
      EXPECT_EQ(c.titled, got.hasTitle) << "entry " << i;
      if (c.titled) {
        EXPECT_EQ(item.artist + L" - " + item.title + L" (" + item.album + L", 1999, 03/09)", got.title)
            << "entry " << i;
        EXPECT_EQ(std::optional<int>(item.length), got.length) << "entry " << i;
      } else {
        EXPECT_EQ(std::optional<int>(), got.length) << "entry " << i << ": without a title no length is read";
      }
    }
    std::vector<std::wstring> files;
    for (const auto& item : results) files.push_back(item.file);
    EXPECT_EQ(files, host.player.playlist);
    host.Exit();
  }
}

// The page's name, as a language pack gives it, with a letter the ANSI code
// page cannot spell: a player that takes UTF-16 names shows it whole, an older
// one shows what the ANSI code page makes of it.
TEST(PlayerVersions, ThePageNameIsWideFromTheFirstPlayerThatTakesIt) {
  const std::wstring name = L"\x03A9 Autoplay Options";
  char narrow[64] = {};
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
  wchar_t asAnsi[64] = {};
  MultiByteToWideChar(CP_ACP, 0, narrow, -1, asAnsi, 64);
  ASSERT_NE(name, asAnsi) << "the ANSI code page here spells the letter: the rows would not differ";
  struct {
    DWORD version;
    std::wstring shown;
    int wideRequests;
  } cases[] = {{0x5052, asAnsi, 0}, {0x5053, name, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "player 0x" << std::hex << c.version);
    sim::HostOptions options;
    options.version = c.version;
    options.languagePack = {{IDS_PAGE_NAME, name}};
    sim::Host host(options);
    ASSERT_TRUE(Start(host));
    host.Pump();
    EXPECT_EQ(c.wideRequests, host.CountRequests(sim::code::ADD_PAGE));
    EXPECT_EQ(1 - c.wideRequests, host.CountRequests(sim::code::ADD_PAGE_NARROW));
    ASSERT_NE(nullptr, host.OpenPrefs());
    int shown = 0;
    for (const sim::PrefsTreeItem& item : host.PrefsTreeItems()) {
      if (item.parameter >= 60) {
        EXPECT_EQ(c.shown, item.text);
        ++shown;
      }
    }
    EXPECT_EQ(1, shown) << "the page is in the tree once";
    ASSERT_EQ(1u, host.prefsPages.size());
    EXPECT_TRUE(host.ShowPrefsPage(0));
    host.ClosePrefs();
    host.Exit();
  }
}

}  // namespace
