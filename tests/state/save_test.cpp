// SaveState and the timer routine driven directly: what a capture asks of the
// player, what reaches the file, and what stays in memory.
#include <gtest/gtest.h>
#include <limits.h>

#include "linked.h"
#include "player_tap.h"
#include "state/save.h"
#include "state/test_seams.h"

using namespace fixture;
using namespace sim::code;
using namespace sim::play_state;

namespace {

// Each of these differs from the player's answers (61000, 6, 2) and from the markers -1 and -2, so
// a wrong source shows up as a wrong number.
const int MEMORY_TIME = 1111, MEMORY_LENGTH = 22, MEMORY_TRACK = 33;

// A player on entry 2 of 6 at 61 s, and memory holding values that no capture
// would produce, so that every field shows where it came from.
void Prepare(LinkedPlugin& plugin, DWORD options, int playState) {
  sim::Player& p = plugin.host.player;
  p.playlist = {L"1.mp3", L"2.mp3", L"3.mp3", L"4.mp3", L"5.mp3", L"6.mp3"};
  p.position = 2;
  p.timeMs = 61000;
  p.state = playState;
  ChooseSettingsFile();
  SettingsRecord& s = Settings();
  s.OptionFlags = options;
  // The order here is time, track, length, while Written takes length, time, track. Swapping two
  // of them still compiles, as all are plain ints.
  s.SavedState = {MEMORY_TIME, MEMORY_TRACK, MEMORY_LENGTH};
  s.interval = 45;
  s.save_sel = 1;
  lstrcpyW(s.reg_class, L"PlayerWnd");
  lstrcpyW(s.file_load, L"C:\\M\u00FCsik\\list.m3u");
  // Choosing the settings file can ask the player for its INI path. Clearing the log last leaves
  // only the requests of the routine under test, which the tests compare as a complete list.
  plugin.host.ClearLog();
}

// The section as a save builds it from nothing, with the lines in the order the keys are written.
// Interval, class, file and save_sel repeat what Prepare put in memory. The options go through int
// because the file holds signed decimal text.
std::vector<std::wstring> Written(DWORD options, int length, int time, int track) {
  return {L"options=" + std::to_wstring(int(options)), L"length=" + std::to_wstring(length),
          L"time_pos=" + std::to_wstring(time), L"track=" + std::to_wstring(track), L"interval=45",
          L"reg_class=PlayerWnd", L"file_load=C:\\M\u00FCsik\\list.m3u", L"save_sel=1"};
}

const DWORD DEFAULTS = OPTIONS_DEFAULT;
const DWORD NO_POSITION = OPTIONS_DEFAULT & ~DWORD(OPT_RESTORE_POSITION);
// These two bits record how the player was found. A capture may add them to the file, as the cases
// below show, but they must not leak into the options in memory.
const DWORD STATE_BITS = OPT_WAS_PAUSED | OPT_WAS_STOPPED;

// The asked codes are compared in order, repeats included. Time, length and track are expected
// both in memory and in the file, whereas optionsWritten is for the file alone: memory must still
// hold options.
struct CaptureCase {
  const char* name;
  DWORD options;
  int playState;
  std::vector<int> asked;
  int time, length, track;
  DWORD optionsWritten;
};

// The default options cost one play-state request, to see whether the player is stopped;
// OPT_RESTORE_PAUSED adds a second one. The track becomes the player's position, 2, only with
// OPT_ONLY_ON_RESTART, and is -1 otherwise.
TEST(SaveState, CaptureAsksThePlayerAndWritesWhatItFound) {
  const CaptureCase cases[] = {
      {"defaults, playing", DEFAULTS, PLAYING,
       {GET_PLAY_TIME, GET_LIST_LENGTH, GET_PLAY_STATE}, 61000, 6, -1, DEFAULTS},
      // Stopped, the player answers -1 for the play time, and that is what is kept.
      {"defaults, stopped", DEFAULTS, STOPPED,
       {GET_PLAY_TIME, GET_LIST_LENGTH, GET_PLAY_STATE}, -1, 6, -1, DEFAULTS | OPT_WAS_STOPPED},
      {"defaults, paused: not asked for", DEFAULTS, PAUSED,
       {GET_PLAY_TIME, GET_LIST_LENGTH, GET_PLAY_STATE}, 61000, 6, -1, DEFAULTS},
      {"restore paused, paused", DEFAULTS | OPT_RESTORE_PAUSED, PAUSED,
       {GET_PLAY_TIME, GET_LIST_LENGTH, GET_PLAY_STATE, GET_PLAY_STATE}, 61000, 6, -1,
       DEFAULTS | OPT_RESTORE_PAUSED | OPT_WAS_PAUSED},
      {"only on restart takes the position", DEFAULTS | OPT_ONLY_ON_RESTART, PLAYING,
       {GET_PLAY_TIME, GET_LIST_LENGTH, GET_PLAY_STATE, GET_LIST_POSITION}, 61000, 6, 2,
       DEFAULTS | OPT_ONLY_ON_RESTART},
      {"no play-if-not-stopped, stopped", OPT_RESTORE_POSITION, STOPPED,
       {GET_PLAY_TIME, GET_LIST_LENGTH}, -1, 6, -1, OPT_RESTORE_POSITION},
      {"position off keeps time and length", NO_POSITION, STOPPED, {}, MEMORY_TIME, MEMORY_LENGTH, -1, NO_POSITION},
      {"position off, only on restart", NO_POSITION | OPT_ONLY_ON_RESTART, PLAYING,
       {GET_LIST_POSITION}, MEMORY_TIME, MEMORY_LENGTH, 2, NO_POSITION | OPT_ONLY_ON_RESTART},
      {"state bits stay set while playing", DEFAULTS | OPT_RESTORE_PAUSED | STATE_BITS, PLAYING,
       {GET_PLAY_TIME, GET_LIST_LENGTH, GET_PLAY_STATE, GET_PLAY_STATE}, 61000, 6, -1,
       DEFAULTS | OPT_RESTORE_PAUSED | STATE_BITS},
      {"state bits stay set with position off", NO_POSITION | STATE_BITS, PLAYING, {}, MEMORY_TIME, MEMORY_LENGTH, -1,
       NO_POSITION | STATE_BITS},
  };

  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case starts without the section, so the keys land in the order
    // Written lists them.
    LinkedPlugin plugin;
    Prepare(plugin, c.options, c.playState);

    SaveState(true, false);
    EXPECT_EQ(CodesText(c.asked), CodesText(SentCodes(plugin.host)));
    // With the position option off there is no such request and this loop checks nothing; the
    // comparison of codes above covers that case.
    for (const sim::Request& r : plugin.host.Requests(GET_PLAY_TIME)) EXPECT_EQ(0u, r.wParam);
    const SettingsRecord& s = Settings();
    EXPECT_EQ(c.time, s.SavedState.time_pos);
    EXPECT_EQ(c.length, s.SavedState.length);
    EXPECT_EQ(c.track, s.SavedState.track);
    EXPECT_EQ(c.options, s.OptionFlags) << "a save that ends nothing leaves the state bits as they were";
    // Here the file and memory may part: with the default options and a stopped player the file
    // gets OPT_WAS_STOPPED, while the line above finds it absent from memory.
    EXPECT_EQ(Written(c.optionsWritten, c.length, c.time, c.track), SectionLines(SettingsFile(), L"Corvane"));
  }
}

// Without a capture the file gets -1 for the time and -2 for the track, but the length comes from
// memory, 22. The track marker matters at the next load: LoadSettings replaces -1 by the player's
// position and leaves -2 as it is.
TEST(SaveState, WithoutCaptureWritesMarkersAndLeavesMemory) {
  // OPT_ONLY_ON_RESTART is among these to show that SaveState goes by its first argument; it is
  // the timer routine that turns the option into a capture.
  for (DWORD options : {DEFAULTS, DEFAULTS | OPT_ONLY_ON_RESTART, NO_POSITION | OPT_RESTORE_PAUSED}) {
    SCOPED_TRACE(options);
    LinkedPlugin plugin;
    Prepare(plugin, options, STOPPED);

    SaveState(false, false);
    EXPECT_TRUE(SentCodes(plugin.host).empty()) << CodesText(SentCodes(plugin.host));
    const SettingsRecord& s = Settings();
    EXPECT_EQ(MEMORY_TIME, s.SavedState.time_pos);
    EXPECT_EQ(MEMORY_TRACK, s.SavedState.track);
    EXPECT_EQ(MEMORY_LENGTH, s.SavedState.length);
    EXPECT_EQ(options, s.OptionFlags) << "a stopped player sets no state bit without a capture";
    EXPECT_EQ(Written(options, MEMORY_LENGTH, -1, -2), SectionLines(SettingsFile(), L"Corvane"));
  }
}

// Keys already present change where they stand, so track stays second and goes from 9 to -2. The
// missing ones are appended in write order, and wma_hack, use_atf and wa_cur_page keep their text.
TEST(SaveState, RewritesItsKeysInPlaceAndNeverTheReadOnlyOnes) {
  LinkedPlugin plugin;
  plugin.WriteIni(plugin.host.iniFile,
                  L"[Corvane]\r\nwma_hack=500\r\ntrack=9\r\nuse_atf=1\r\nwa_cur_page=1\r\n[Other]\r\nk=v\r\n");
  Prepare(plugin, DEFAULTS, PLAYING);
  SaveState(false, false);
  const std::vector<std::wstring> expected = {
      L"wma_hack=500", L"track=-2", L"use_atf=1", L"wa_cur_page=1", L"options=2603", L"length=22",
      L"time_pos=-1", L"interval=45", L"reg_class=PlayerWnd", L"file_load=C:\\M\u00FCsik\\list.m3u",
      L"save_sel=1"};
  EXPECT_EQ(expected, SectionLines(SettingsFile(), L"Corvane"));
  EXPECT_EQ(std::vector<std::wstring>{L"k=v"}, SectionLines(SettingsFile(), L"Other"));
}

struct TickCase {
  const char* name;
  int save_sel;
  DWORD options;
  std::vector<int> asked;
};

// A save_sel of 0 asks for nothing and 1 for the playlist. Every other number tried, negative or
// too large, counts as 2, so a bad value saves more and not less.
TEST(OnSaveTimer, SavesThenAsksThePlayerToSave) {
  const TickCase cases[] = {
      {"the settings alone", 0, DEFAULTS, {}},
      {"and the playlist", 1, DEFAULTS, {SAVE_PLAYLIST}},
      {"and the playlist and the player's settings", 2, DEFAULTS, {SAVE_PLAYLIST_AND_SETTINGS}},
      {"an empty selection on the options page", -1, DEFAULTS, {SAVE_PLAYLIST_AND_SETTINGS}},
      {"a choice past the list", 7, DEFAULTS, {SAVE_PLAYLIST_AND_SETTINGS}},
      {"the lowest number", INT_MIN, DEFAULTS, {SAVE_PLAYLIST_AND_SETTINGS}},
      // With OPT_ONLY_ON_RESTART the tick captures, before the player's save.
      {"only on restart: captured first", 1, DEFAULTS | OPT_ONLY_ON_RESTART,
       {GET_PLAY_TIME, GET_LIST_LENGTH, GET_PLAY_STATE, GET_LIST_POSITION, SAVE_PLAYLIST}},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " (save_sel " + std::to_string(c.save_sel) + ")");
    LinkedPlugin plugin;
    Prepare(plugin, c.options, PLAYING);
    Settings().save_sel = c.save_sel;
    std::wstring trackWhenAsked = L"<not asked>";
    // The tap reads the track from the file at the moment the player is asked to save. That proves
    // the order, which the file's state after the tick could not show.
    RequestTap tap(plugin.host, [&](int code, WPARAM) {
      if (code == SAVE_PLAYLIST || code == SAVE_PLAYLIST_AND_SETTINGS) {
        trackWhenAsked = plugin.host.ReadIni(SettingsFile(), L"Corvane", L"track");
      }
    });

    OnSaveTimer(nullptr, WM_TIMER, 0, 0);
    EXPECT_EQ(CodesText(c.asked), CodesText(SentCodes(plugin.host)));
    for (int code : {SAVE_PLAYLIST, SAVE_PLAYLIST_AND_SETTINGS}) {
      for (const sim::Request& r : plugin.host.Requests(code)) EXPECT_EQ(2u, r.wParam);
    }
    const bool captured = (c.options & OPT_ONLY_ON_RESTART) != 0;
    EXPECT_EQ(captured ? L"2" : L"-2", plugin.host.ReadIni(SettingsFile(), L"Corvane", L"track"));
    // With save_sel 0 the player is never asked, so the text would still be the placeholder.
    if (c.save_sel != 0) EXPECT_EQ(captured ? L"2" : L"-2", trackWhenAsked) << "the file is written first";
    EXPECT_EQ(c.options, Settings().OptionFlags);
  }
}

// 2147483 seconds is the last interval whose milliseconds, 2147483000, fit under
// USER_TIMER_MAXIMUM (2147483647). One second more would give 2147484000, which is clamped; in int
// arithmetic that product would overflow. Zero and negative intervals give 0.
TEST(SaveTimerPeriod, SecondsToMillisecondsWithinTheTimerRange) {
  const struct {
    int interval;
    UINT period;
  } cases[] = {
      {1, 1000}, {30, 30000}, {1800, 1800000}, {2147483, 2147483000u},
      {2147484, USER_TIMER_MAXIMUM}, {INT_MAX, USER_TIMER_MAXIMUM},
      {0, 0}, {-1, 0}, {INT_MIN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.period, SaveTimerPeriod(c.interval)) << c.interval;
}

}  // namespace
