// The startup restore sequence, driven directly against the simulated player:
// whole request sequences for a table of options and player states.
#include <gtest/gtest.h>

#include "base/host_info.h"
#include "log_match.h"
#include "test_names.h"
#include "plugin/descriptor.h"
#include "startup/hook.h"
#include "startup/message.h"
#include "startup/sequence.h"
#include "state/settings.h"

using namespace corvane;

using namespace expect;
using namespace sim::play_state;

namespace {

// Short names keep each table row readable. WP and WS record how the player was at the last save,
// while the others select behaviour.
const DWORD A = OPT_AUTOPLAY, R = OPT_RESTORE_POSITION, RP = OPT_RESTORE_PAUSED, CL = OPT_CHECK_LENGTH,
            WP = OPT_WAS_PAUSED, RS = OPT_RESHUFFLE, OE = OPT_OPEN_IF_EMPTY, RF = OPT_RANDOM_FILE,
            SP = OPT_START_PAUSED, PNS = OPT_PLAY_IF_NOT_STOPPED, WS = OPT_WAS_STOPPED, SOL = OPT_START_OF_LIST,
            RL = OPT_RANDOMISE_LIST, LOS = OPT_LOAD_ON_START, OOR = OPT_ONLY_ON_RESTART;

// Must not be 0: the sequence mutes the player first, and only a nonzero value tells a restored
// volume from one still muted.
const long PLAYER_VOLUME = 200;
// The test replaces every expected argument equal to this value, so it must differ from any real
// position, time or flag used in a row.
const long PICKED = -99;  // stands for the position the random pick reported

struct PlayerSetup {
  int entries;
  int state;
  int position;
  bool shuffle;
  // Rows that leave this out get 0. The row with 30000 and a saved time of 0 proves that no jump
  // is posted, since a jump to 0 would lose the 30000.
  int timeMs;  // where the player is when the sequence runs
};

// What must hold once the posted requests have been handled too, not just when the sequence
// returns.
struct Outcome {
  int position;  // PICKED: the one the player answered for its position after the next entry
  int state;
  int timeMs;
  bool shuffle;
  // WAS_PAUSED and WAS_STOPPED are used up by a run, so rows that start with them expect them
  // cleared. The exception is the early exit with nothing captured (track -2), which leaves both
  // set.
  DWORD options;
  // A random pick or start of list writes the chosen entry back, so a saved 2 becomes the pick or
  // 0. Otherwise the saved track stays, even when the player is already playing another entry
  // (position 4, track still 2).
  int track;  // SavedState.track afterwards; PICKED as above
};

// Rows are filled by position, so a new field goes at the end or every row has to change.
struct Case {
  const char* name;
  DWORD options;
  // Time in milliseconds, entry counted from 0, list length. With OPT_CHECK_LENGTH the saved
  // length must equal the player's: {83000, 2, 4} against 5 entries selects entry 2 but posts no
  // jump.
  SavedStateRecord saved;
  PlayerSetup player;
  // Matters only with OPT_LOAD_ON_START. The length is asked again after loading, so the mix.m3u
  // row passes its check with a saved length of 1 although the player began with 5 entries.
  const wchar_t* fileLoad;
  std::vector<Row> sequence;
  Outcome outcome;
};

// Takes the first list by value, so the shared START and RESTORE_STOPPED stay intact when rows
// extend them.
std::vector<Row> Join(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Every run opens this way: the volume is asked before it is set to 0, and that answer is what the
// last row posts back. These lists must stay above CASES, because objects at namespace scope are
// built from top to bottom and the table copies them.
const std::vector<Row> START = {S(GET_LIST_LENGTH), S(VOLUME, ASK_VOLUME), S(VOLUME, 0)};
// The posted play: the plug-in's own step, which plays only a player that does not play by then.
const Row STEP = P(STARTUP_CODE, STARTUP_PLAY_UNLESS_PLAYING);
// For a saved track of 2 on a player that is not playing. Play makes the entry current and pause
// holds it at its start until the posted jump arrives; rows without OPT_RESTORE_POSITION have no
// such pause.
const std::vector<Row> RESTORE_STOPPED = {S(GET_PLAY_STATE), S(SET_LIST_POSITION, 2), SC(PLAY), SC(PAUSE)};

// Posted rows are logged when the message loop takes them, so they follow everything the sequence
// sends itself. The requests after STEP come from the hook handling it: first the play state, then
// Play unless the player is playing. Rows that end PAUSED have no STEP. The first row thus expects
// 3 + 4 + 5 = 12 requests.
const Case CASES[] = {
    {"stopped player, position restored",
     A | R | CL, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {P(JUMP_TO_TIME, 83000), STEP, S(GET_PLAY_STATE), SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {2, PLAYING, 83000, false, A | R | CL, 2}},
    {"already playing: no selection, reshuffle and seek still apply",
     A | R | CL | RS, {83000, 2, 5}, {5, PLAYING, 4, true}, L"",
     Join(START, {S(GET_PLAY_STATE), S(GET_SHUFFLE), S(SET_SHUFFLE, 0), S(SET_SHUFFLE, 1), P(JUMP_TO_TIME, 83000),
                  STEP, S(GET_PLAY_STATE), P(VOLUME, PLAYER_VOLUME)}),
     {4, PLAYING, 83000, true, A | R | CL | RS, 2}},
    {"paused at the last save, paused state restored",
     A | R | RP | CL | WP, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {P(JUMP_TO_TIME, 83000), P(VOLUME, PLAYER_VOLUME)}),
     {2, PAUSED, 83000, false, A | R | RP | CL, 2}},
    {"paused at the last save, paused state not restored",
     A | R | CL | WP, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {P(JUMP_TO_TIME, 83000), STEP, S(GET_PLAY_STATE), SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {2, PLAYING, 83000, false, A | R | CL, 2}},
    {"stopped at the last save, play only if not stopped",
     A | R | CL | PNS | WS, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(START, {P(VOLUME, PLAYER_VOLUME)}),
     {0, STOPPED, 0, false, A | R | CL | PNS, 2}},
    {"stopped at the last save without the option: restored, state bit cleared",
     A | R | CL | WS, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {P(JUMP_TO_TIME, 83000), STEP, S(GET_PLAY_STATE), SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {2, PLAYING, 83000, false, A | R | CL, 2}},
    {"empty list without open-if-empty",
     A | R | CL, {83000, 2, 0}, {0, STOPPED, 0, false}, L"",
     Join(START, {P(VOLUME, PLAYER_VOLUME)}),
     {0, STOPPED, 0, false, A | R | CL, 2}},
    {"empty list with open-if-empty: play is sent",
     A | OE, {0, 0, 0}, {0, STOPPED, 0, false}, L"",
     Join(START, {S(GET_PLAY_STATE), S(SET_LIST_POSITION, 0), SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {0, STOPPED, 0, false, A | OE, 0}},
    {"empty list with open-if-empty: the length check fails for -1",
     A | R | CL | OE, {5000, 0, 0}, {0, STOPPED, 0, false}, L"",
     Join(START, {S(GET_PLAY_STATE), S(SET_LIST_POSITION, 0), SC(PLAY), SC(PAUSE), P(VOLUME, PLAYER_VOLUME)}),
     {0, STOPPED, 0, false, A | R | CL | OE, 0}},
    {"random file with shuffle off: shuffle on for one next, off again",
     A | RF, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(START, {S(GET_SHUFFLE), S(SET_SHUFFLE, 1), SC(NEXT_ENTRY), S(SET_SHUFFLE, 0), S(GET_LIST_POSITION),
                  S(GET_PLAY_STATE), S(SET_LIST_POSITION, PICKED), SC(PLAY),
                  P(VOLUME, PLAYER_VOLUME)}),
     {PICKED, PLAYING, 0, false, A | RF, PICKED}},
    {"random file with shuffle already on",
     A | RF, {83000, 2, 5}, {5, STOPPED, 0, true}, L"",
     Join(START, {S(GET_SHUFFLE), SC(NEXT_ENTRY), S(GET_LIST_POSITION), S(GET_PLAY_STATE), S(SET_LIST_POSITION, PICKED),
                  SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {PICKED, PLAYING, 0, true, A | RF, PICKED}},
    {"random file and start of list: the first entry wins, no seek",
     A | R | RF | SOL, {83000, 2, 5}, {5, STOPPED, 3, false}, L"",
     Join(START, {S(GET_SHUFFLE), S(SET_SHUFFLE, 1), SC(NEXT_ENTRY), S(SET_SHUFFLE, 0), S(GET_LIST_POSITION),
                  S(GET_PLAY_STATE), S(SET_LIST_POSITION, 0), SC(PLAY), SC(PAUSE),
                  P(VOLUME, PLAYER_VOLUME)}),
     {0, PAUSED, 0, false, A | R | RF | SOL, 0}},
    {"only on restart with nothing captured: content loaded, list randomised, volume back",
     A | R | OOR | RL | LOS | WP | WS, {83000, -2, 5}, {5, STOPPED, 0, false}, L"C:\\music\\one.mp3",
     Join(START, {S(CLEAR_PLAYLIST), S(ADD_ENTRY, ANY), S(GET_LIST_LENGTH), S(GET_PLAYLIST_WINDOW, 1),
                  SL(RANDOMISE_LIST), P(VOLUME, PLAYER_VOLUME)}),
     {0, STOPPED, 0, false, A | R | OOR | RL | LOS | WP | WS, -2}},
    {"only on restart with a captured track restores it",
     A | R | OOR, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {P(JUMP_TO_TIME, 83000), STEP, S(GET_PLAY_STATE), SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {2, PLAYING, 83000, false, A | R | OOR, 2}},
    {"saved time 0: no jump, play still posted",
     A | R | CL, {0, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {STEP, S(GET_PLAY_STATE), SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {2, PLAYING, 0, false, A | R | CL, 2}},
    {"saved time 0 while the player plays on: no jump back to the start",
     A | R | CL, {0, 2, 5}, {5, PLAYING, 2, false, 30000}, L"",
     Join(START, {S(GET_PLAY_STATE), STEP, S(GET_PLAY_STATE), P(VOLUME, PLAYER_VOLUME)}),
     {2, PLAYING, 30000, false, A | R | CL, 2}},
    {"saved time -1 (stopped at the close): no jump, play still posted",
     A | R, {-1, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {STEP, S(GET_PLAY_STATE), SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {2, PLAYING, 0, false, A | R, 2}},
    {"length check failing: started and paused at the entry's start",
     A | R | CL, {83000, 2, 4}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {P(VOLUME, PLAYER_VOLUME)}),
     {2, PAUSED, 0, false, A | R | CL, 2}},
    {"start paused with autoplay, no position",
     A | SP, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(START, {S(GET_PLAY_STATE), S(SET_LIST_POSITION, 2), SC(PLAY), S(GET_PLAY_STATE), SC(PAUSE), S(GET_PLAY_STATE),
                  P(VOLUME, PLAYER_VOLUME)}),
     {2, PAUSED, 0, false, A | SP, 2}},
    {"start paused without autoplay holds the play but does not pause",
     R | SP, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(Join(START, RESTORE_STOPPED), {P(JUMP_TO_TIME, 83000), P(VOLUME, PLAYER_VOLUME)}),
     {2, PAUSED, 83000, false, R | SP, 2}},
    {"neither autoplay nor position: nothing selected or played",
     CL, {83000, 2, 5}, {5, STOPPED, 0, false}, L"",
     Join(START, {P(VOLUME, PLAYER_VOLUME)}),
     {0, STOPPED, 0, false, CL, 2}},
    {"load on start replaces the list before the restore",
     A | R | CL | LOS, {1000, 0, 1}, {5, STOPPED, 3, false}, L"C:\\music\\mix.m3u",
     Join(START, {S(CLEAR_PLAYLIST), S(ADD_ENTRY, ANY), S(GET_LIST_LENGTH), S(GET_PLAY_STATE), S(SET_LIST_POSITION, 0),
                  SC(PLAY), SC(PAUSE), P(JUMP_TO_TIME, 1000),
                  STEP, S(GET_PLAY_STATE), SC(PLAY), P(VOLUME, PLAYER_VOLUME)}),
     {0, PLAYING, 1000, false, A | R | CL | LOS, 0}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would print the row's raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class StartupSequence : public ::testing::TestWithParam<Case> {};

TEST_P(StartupSequence, SendsAndPostsInOrder) {
  const Case& c = GetParam();
  sim::Host host;
  // The plug-in's code is linked into this program, so the module handle is that of the executable
  // itself.
  ASSERT_TRUE(host.Attach(reinterpret_cast<sim::GeneralPurposeRecord*>(Descriptor()), GetModuleHandleW(nullptr)));
  for (int i = 0; i < c.player.entries; ++i) host.player.playlist.push_back(L"C:\\music\\" + std::to_wstring(i) + L".mp3");
  host.player.state = c.player.state;
  host.player.position = c.player.position;
  host.player.shuffle = c.player.shuffle;
  host.player.timeMs = c.player.timeMs;
  host.player.volume = int(PLAYER_VOLUME);

  // One record serves the whole process and the sequence writes to it, so each case sets these
  // three fields afresh.
  SettingsRecord& s = Settings();
  s.OptionFlags = c.options;
  s.SavedState = c.saved;
  // Copies at most the capacity, terminator included; an empty text also wipes the path an earlier
  // case left.
  lstrcpynW(s.file_load, c.fileLoad, FILE_LOAD_CAPACITY);
  // The initialisation has asked the version before any sequence runs; an entry
  // is added in the record of that version.
  GetHostVersion(host.mainWindow);
  // The posted steps reach the hook, on the plug-in's own message.
  RegisterStartupMessage();
  InstallMainWindowHook();
  // Drops the requests made by the setup above, so that the log begins with the sequence's own.
  host.ClearLog();

  RunStartupSequence();
  // The player's volume is 0 until the posted tail has been handled.
  EXPECT_EQ(0, host.player.volume);
  // Posts are handled in the order they were made: jump, play step, volume. With the volume last,
  // the selection and the seek stay silent.
  host.Pump();

  // The random pick is the player's: take it from its answer to "get playlist position".
  int picked = -1;
  for (size_t i = 0; i + 1 < host.log.size(); ++i) {
    if (host.log[i].message == WM_COMMAND && LOWORD(host.log[i].wParam) == NEXT_ENTRY) {
      // With shuffle off, "set shuffle 0" stands between the next-entry command and the position
      // request, so the request is two rows on; with shuffle on it is the very next row.
      ASSERT_EQ(GET_LIST_POSITION, host.log[i + 1 + (c.player.shuffle ? 0 : 1)].lParam);
      // Read after the pump, so it is the pick only if the sequence then selected that entry. A
      // row that uses PICKED must therefore end there; the start-of-list row ends at 0 and does
      // not use it.
      picked = host.player.position;
    }
  }
  std::vector<Row> want = c.sequence;
  for (Row& row : want) {
    if (row.arg == PICKED) row.arg = picked;
  }
  EXPECT_TRUE(LogMatches(host, want));

  auto resolve = [&](int value) { return value == PICKED ? picked : value; };
  EXPECT_EQ(resolve(c.outcome.position), host.player.position);
  EXPECT_EQ(c.outcome.state, host.player.state);
  EXPECT_EQ(c.outcome.timeMs, host.player.timeMs);
  EXPECT_EQ(c.outcome.shuffle, host.player.shuffle);
  // Holds for every row, including those that leave early without selecting anything.
  EXPECT_EQ(int(PLAYER_VOLUME), host.player.volume);
  EXPECT_EQ(c.outcome.options, Settings().OptionFlags);
  EXPECT_EQ(resolve(c.outcome.track), Settings().SavedState.track);
  // Done while the host and its window still exist; both go at the end of this scope, and the next
  // case installs the hook on a new window.
  RemoveMainWindowHook();
}

INSTANTIATE_TEST_SUITE_P(Table, StartupSequence, ::testing::ValuesIn(CASES), test_names::ByName<Case>);

// The ".wma" test looks at the whole extension of the current entry.
struct WmaCase {
  const wchar_t* name;  // null: the position lies outside the list
  bool wma;
};

// The extension runs from the last dot of the file name to its end: "a.wma.mp3" ends in another
// one, and in "C:\\a.wma\\song" the dot belongs to the folder.
const WmaCase WMA_CASES[] = {
    {L"C:\\music\\song.wma", true}, {L"SONG.WMA", true},       {L"mixed.WmA", true},
    {L".wma", true},                {L"song.wmav", false},     {L"wma", false},
    {L"songwma", false},            {L"a.wma.mp3", false},     {L"C:\\a.wma\\song", false},
    {L"", false},                   {L"song.mp3", false},      {nullptr, false},
};

TEST(CurrentEntryWma, WholeExtensionWithoutRegardToCase) {
  for (const WmaCase& c : WMA_CASES) {
    sim::Host host;
    ASSERT_TRUE(host.Attach(reinterpret_cast<sim::GeneralPurposeRecord*>(Descriptor()), GetModuleHandleW(nullptr)));
    // Entry 0 is never a ".wma", so looking at the wrong entry fails the true cases. In the null
    // case entry 1 is one, so falling back to the last entry would fail as well.
    host.player.playlist = {L"first.mp3", c.name ? c.name : L"x.wma"};
    host.player.position = c.name ? 1 : 2;  // 2 is past the end: "get entry's file" answers null
    SCOPED_TRACE(c.name ? sim::Narrow(c.name) : "<null>");
    EXPECT_EQ(c.wma, IsCurrentEntryWma());
    // Both requests are expected even for position 2 of a two-entry list: the position is not
    // checked against the length, and the null answer alone decides.
    EXPECT_TRUE(LogMatches(host, {S(GET_LIST_POSITION), S(GET_ENTRY_FILE, host.player.position)}));
  }
}

}  // namespace
