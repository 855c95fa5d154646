// Every default of the settings, observed through the real DLL starting from a
// player's INI without the plug-in's section (or with only the keys a case
// needs to see the others): no copy of the values is kept here, each one shows
// in what the plug-in writes or does.
#include <gtest/gtest.h>

#include "log_match.h"
#include "prefs/imports.h"
#include "session.h"
#include "state/settings.h"

using namespace corvane;

using namespace session;

namespace {

std::wstring Key(const PlayerRun& run, const wchar_t* key) {
  return run.host.ReadIni(run.SettingsFile(), L"Corvane", key);
}

TEST(Defaults, WrittenAtTheFirstCloseFromAnEmptySection) {
  PlayerRun run;
  session::FillPlaylist(run.host, 5);
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  run.host.SendToMain(WM_CLOSE, 0, 0);
  EXPECT_EQ(L"2603", Key(run, L"options"));
  EXPECT_EQ(L"0", Key(run, L"interval"));
  EXPECT_EQ(L"", Key(run, L"reg_class"));
  EXPECT_EQ(L"", Key(run, L"file_load"));
  EXPECT_EQ(L"0", Key(run, L"save_sel"));
  EXPECT_EQ(L"<missing>", Key(run, L"wma_hack")) << "never written";
  EXPECT_EQ(L"<missing>", Key(run, L"use_atf")) << "never written";
  EXPECT_EQ(0, run.watch.Ticks()) << "no interval, no timer";
}

// Without the position restore a capture keeps the loaded time and length:
// the defaults, the length taken from the player at the load.
TEST(Defaults, TimeTrackAndLengthAsLoaded) {
  PlayerRun run;
  session::FillPlaylist(run.host, 5);
  run.host.player.position = 3;
  run.Set(L"options", long(OPTIONS_DEFAULT & ~DWORD(OPT_RESTORE_POSITION | OPT_DELAY_AUTOPLAY)));
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  run.host.player.playlist.push_back(L"C:\\music\\later.mp3");
  run.host.SendToMain(WM_CLOSE, 0, 0);
  EXPECT_EQ(L"5", Key(run, L"length")) << "the player's length at the load";
  EXPECT_EQ(L"-1", Key(run, L"time_pos"));
  EXPECT_EQ(L"-1", Key(run, L"track"));
}

// The wait after the repeated seek for a ".wma" entry: the DLL's own import of
// Sleep is replaced for the run, so the wait is read, not timed.
DWORD sleptFor = 0xFFFFFFFF;
void WINAPI RecordSleep(DWORD ms) { sleptFor = ms; }

TEST(Defaults, RepeatedSeekWaits250Milliseconds) {
  PlayerRun run;
  run.host.player.playlist = {L"C:\\music\\a.mp3", L"C:\\music\\b.wma"};
  run.host.player.position = 1;
  run.Set(L"options", long(OPTIONS_DEFAULT));
  ASSERT_TRUE(run.Start());
  ImportHookRow rows[] = {{"Sleep", reinterpret_cast<void*>(RecordSleep), nullptr}, {nullptr, nullptr, nullptr}};
  ImportHookTable table = {"KERNEL32.dll", rows, 0};
  ASSERT_TRUE(PatchImports(&table, run.host.module));
  ASSERT_NE(nullptr, rows[0].previous) << "the DLL imports Sleep";
  run.host.Pump();
  EXPECT_EQ(250u, sleptFor);
  UnpatchImports(&table, run.host.module);
}

TEST(Defaults, QueryResultsGetNoFormattedTitle) {
  PlayerRun run;
  run.host.library.results = {{L"C:\\music\\q1.mp3", 10}, {L"C:\\music\\q2.mp3", 20}};
  run.Set(L"options", long(OPT_AUTOPLAY | OPT_LOAD_ON_START));
  session::SetText(run.SettingsFile(), L"file_load", L"?genre = \"jazz\"");
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  ASSERT_EQ(2u, run.host.enqueued.size());
  for (const sim::EnqueuedEntry& e : run.host.enqueued) EXPECT_FALSE(e.hasTitle);
  EXPECT_TRUE(run.host.titleRequests.empty());
}

TEST(Defaults, PreferencesOpenOnTheFirstTab) {
  PlayerRun run;
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  run.host.Config();
  HWND tabs = run.host.pageDialog ? FindWindowExW(run.host.pageDialog, nullptr, WC_TABCONTROLW, nullptr) : nullptr;
  ASSERT_NE(nullptr, tabs);
  EXPECT_EQ(0, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  EXPECT_TRUE(run.host.ClosePrefs());
}

}  // namespace
