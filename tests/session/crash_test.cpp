// Runs of the player that end in a crash: no close-type message, no quit, the
// module gone with its process. Each run starts from the settings file the run
// before it left, as the player's next start would.
#include <gtest/gtest.h>

#include <vector>

#include "session.h"
#include "state/settings.h"

using namespace session;

namespace {

const DWORD DEFAULTS = OPTIONS_DEFAULT;
const DWORD RESUME = OPT_RESUME_AFTER_CRASH, RP = OPT_RESTORE_PAUSED, R = OPT_RESTORE_POSITION;
using namespace sim::play_state;
const DWORD WAIT_MS = 5000;
const int ENTRIES = 5;

struct Place {
  int entry;  // playlist index
  int timeMs;
  int state = PLAYING;
  int entries = 0;  // a list of this length loaded first; 0 keeps the list
};

// Where a start put the player, once its posted steps were handled.
struct Started {
  int entry;
  int timeMs;
  int state;
};

struct RunEnd {
  std::string settings;  // the file's bytes as the run left them
  Started started;
};

// A crash, a quit and unload with no close-type message before it, or a close.
enum class Ending { Crash, QuitWithoutClose, Close };

struct RunPlan {
  std::string settings;  // empty: a first run, with `options` and a periodic save of `interval`
  DWORD options = DEFAULTS;
  int interval = 1;
  int reopenAt = 0;      // the entry the player itself opens at its start
  int entries = ENTRIES;
  Place at = {0, 0};
  Ending ending = Ending::Crash;
  const session::Message* close = &CLOSE;
  DWORD model = sim::PLAYER_5_666;
};

// One run: starts from the plan's settings, plays at its place, lets a tick pass
// when the periodic save runs and half a second more, and ends.
RunEnd PlayerRunTo(const RunPlan& plan) {
  PlayerRun run;
  run.host.options.version = plan.model;
  if (plan.settings.empty()) {
    run.Set(L"options", long(plan.options));
    run.Set(L"interval", plan.interval);
  } else {
    run.host.WriteFile(run.SettingsFile(), plan.settings);
  }
  session::FillPlaylist(run.host, plan.entries);
  run.host.player.position = plan.reopenAt;
  EXPECT_TRUE(run.Start());
  run.host.Pump();
  RunEnd end;
  end.started = {run.host.player.position, run.host.player.timeMs, run.host.player.state};

  if (plan.at.entries) {
    run.host.player.playlist.clear();
    session::FillPlaylist(run.host, plan.at.entries, L".ogg");
  }
  run.host.player.position = plan.at.entry;
  run.host.player.timeMs = plan.at.timeMs;
  run.host.player.state = plan.at.state;
  if (run.host.ReadIni(run.SettingsFile(), L"Corvane", L"interval") != L"0") {
    const int ticks = run.watch.Ticks();
    EXPECT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() > ticks; }, WAIT_MS)) << "no tick";
  }
  // Less than one period: no tick sees it.
  run.host.player.Advance(500);
  if (plan.ending == Ending::Crash) {
    run.Crash();
  } else if (plan.ending == Ending::QuitWithoutClose) {
    run.host.QuitAlone();
    run.End();
  } else {
    if (plan.close == &RESTART) run.host.Restart();
    else if (plan.close == &SESSION_ENDING) run.host.EndSession();
    else run.host.Exit();
    run.End();
  }
  end.settings = run.host.ReadFile(run.SettingsFile());
  return end;
}

RunEnd PlayerRunTo(const std::string& settings, DWORD options, int interval, int reopenAt, Place at,
                   Ending ending, DWORD model = sim::PLAYER_5_666) {
  RunPlan plan;
  plan.model = model;
  plan.settings = settings;
  plan.options = options;
  plan.interval = interval;
  plan.reopenAt = reopenAt;
  plan.at = at;
  plan.ending = ending;
  return PlayerRunTo(plan);
}

// The start after the last run, and where it put the player.
Started NextStart(const std::string& settings, int reopenAt, int entries = ENTRIES,
                  DWORD model = sim::PLAYER_5_666) {
  RunPlan plan;
  plan.model = model;
  plan.settings = settings;
  plan.reopenAt = reopenAt;
  plan.entries = entries;
  plan.ending = Ending::Close;
  return PlayerRunTo(plan).started;
}

std::string Text(const Started& s) {
  return "entry " + std::to_string(s.entry + 1) + " at " + std::to_string(s.timeMs) + " ms, " +
         sim::PlayStateName(s.state);
}

std::string Key(const std::string& settings, const char* key) {
  const std::string line = std::string("\r\n") + key + "=";
  size_t at = settings.find(line);
  if (at == std::string::npos) return "<missing>";
  at += line.size();
  return settings.substr(at, settings.find("\r\n", at) - at);
}

// The settings a crash left, with one key's value replaced (or the key taken out
// with nullptr), as bytes for the next run.
std::string WithKey(const std::string& settings, const wchar_t* key, const wchar_t* value) {
  wchar_t folder[MAX_PATH], file[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"cvn", 0, file);
  HANDLE out = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(out, settings.data(), DWORD(settings.size()), &written, nullptr);
  CloseHandle(out);
  WritePrivateProfileStringW(L"Corvane", key, value, file);
  std::string bytes;
  HANDLE in = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(in, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
  CloseHandle(in);
  DeleteFileW(file);
  return bytes;
}

// The defaults with the periodic save and no resume: the ticks' markers are all a
// crash leaves, so the next start plays the entry the player itself opens (3)
// from its start. The track marker is no position: handed on, the player would
// clamp it to its first entry.
TEST(Crash, WithoutResumeTheTicksLeaveOnlyTheMarkers) {
  for (DWORD model : {sim::PLAYER_5_666, sim::PLAYER_5_9}) {
    SCOPED_TRACE(sim::PlayerName(model));
    const std::string closed = PlayerRunTo("", DEFAULTS, 1, 0, {1, 61000}, Ending::Close, model).settings;
    const std::string crashed = PlayerRunTo(closed, 0, 0, 0, {3, 120000}, Ending::Crash, model).settings;
    ASSERT_EQ("-2", Key(crashed, "track"));
    const Started next = NextStart(crashed, 2, ENTRIES, model);
    EXPECT_EQ(2, next.entry) << Text(next);
    EXPECT_EQ(0, next.timeMs) << Text(next);
    EXPECT_EQ(PLAYING, next.state) << Text(next);
  }
}

// Without the periodic save the file keeps the previous close: its time, on the
// entry the player reopens (a close leaves the entry to the player).
TEST(Crash, WithoutPeriodicSaveTheLastCloseComesBack) {
  const std::string closed = PlayerRunTo("", DEFAULTS, 0, 0, {1, 61000}, Ending::Close).settings;
  const std::string crashed = PlayerRunTo(closed, 0, 0, 0, {3, 120000}, Ending::Crash).settings;
  const Started next = NextStart(crashed, 2);
  EXPECT_EQ(2, next.entry) << Text(next);
  EXPECT_EQ(61500, next.timeMs) << Text(next);
  EXPECT_EQ(PLAYING, next.state) << Text(next);
}

// With the resume on, a crash comes back where the last tick saw the player,
// with the other options applied as at any restore.
struct ResumeCase {
  const char* name;
  Ending ending;
  DWORD options;
  Place crash;
  int entriesNext;  // the playlist at the next start
  Started want;
};

const ResumeCase RESUME_CASES[] = {
    {"playing", Ending::Crash, DEFAULTS | RESUME, {3, 120000}, ENTRIES, {3, 120000, PLAYING}},
    {"unloaded without a close", Ending::QuitWithoutClose, DEFAULTS | RESUME, {3, 120000}, ENTRIES,
     {3, 120000, PLAYING}},
    {"paused, the pause restored", Ending::Crash, DEFAULTS | RESUME | RP, {3, 120000, PAUSED}, ENTRIES,
     {3, 120000, PAUSED}},
    {"paused, the pause not restored", Ending::Crash, DEFAULTS | RESUME, {3, 120000, PAUSED}, ENTRIES,
     {3, 120000, PLAYING}},
    // The player was stopped, and playing only if it was not is asked for.
    {"stopped", Ending::Crash, DEFAULTS | RESUME, {3, 0, STOPPED}, ENTRIES, {2, 0, STOPPED}},
    // The length check: the entry is started and paused at once, nothing seeks.
    {"the playlist changed", Ending::Crash, DEFAULTS | RESUME, {3, 120000}, ENTRIES + 1, {3, 0, PAUSED}},
    // Without the position restore the record gives the entry alone, and no state.
    {"stopped, the position not restored", Ending::Crash, (DEFAULTS & ~R) | RESUME, {3, 0, STOPPED}, ENTRIES,
     {3, 0, PLAYING}},
    {"playing, the position not restored, the pause restored", Ending::Crash, (DEFAULTS & ~R) | RESUME | RP,
     {3, 120000}, ENTRIES, {3, 0, PLAYING}},
};

TEST(Resume, TheStartAfterACrashComesBackToTheLastTick) {
  for (const ResumeCase& c : RESUME_CASES) {
    SCOPED_TRACE(c.name);
    const std::string crashed = PlayerRunTo("", c.options, 1, 0, c.crash, c.ending).settings;
    EXPECT_EQ("-1", Key(crashed, "time_pos")) << "the ticks still write the markers";
    const Started next = NextStart(crashed, 2, c.entriesNext);
    EXPECT_EQ(c.want.entry, next.entry) << Text(next);
    EXPECT_EQ(c.want.timeMs, next.timeMs) << Text(next);
    EXPECT_EQ(c.want.state, next.state) << Text(next);
  }
}

// Consecutive crashes, each run starting from what the one before left. A run
// that resumed and crashed again at that place is not resumed there again.
struct LoopCase {
  const char* name;
  std::vector<Place> crashes;
  std::vector<bool> resumed;  // for the start after each crash
};

// A_EARLIER: the entry replayed from its start, a minute short of the place;
// A_WINDOW_END: the last time that is still the place.
const Place A = {3, 120000}, A_SOON = {3, 125000}, A_EARLIER = {3, 60000}, A_WINDOW_END = {3, 150000},
            B = {1, 45000};
const int OWN_ENTRY = 0;

const LoopCase LOOP_CASES[] = {
    {"one place twice", {A, A_SOON}, {true, false}},
    {"one place three times", {A, A_SOON, A}, {true, false, false}},
    {"two places", {A, B}, {true, true}},
    {"one place twice, then another", {A, A, B}, {true, false, true}},
    {"another place, then back", {A, B, A}, {true, true, true}},
    {"one place, then a minute before it", {A, A_EARLIER}, {true, true}},
    {"one place, then thirty seconds after it", {A, A_WINDOW_END}, {true, false}},
};

TEST(Resume, ACrashAtTheResumedPlaceIsNotReplayed) {
  for (const LoopCase& c : LOOP_CASES) {
    SCOPED_TRACE(c.name);
    RunPlan plan;
    plan.options = DEFAULTS | RESUME;
    plan.reopenAt = OWN_ENTRY;
    std::string settings;
    for (size_t i = 0; i < c.crashes.size(); ++i) {
      SCOPED_TRACE("start after crash " + std::to_string(i + 1));
      plan.at = c.crashes[i];
      RunEnd end = PlayerRunTo(plan);
      if (i > 0) {
        const Place& before = c.crashes[i - 1];
        const Started& s = end.started;
        if (c.resumed[i - 1]) {
          EXPECT_EQ(before.entry, s.entry) << Text(s);
          EXPECT_EQ(before.timeMs, s.timeMs) << Text(s);
        } else {
          EXPECT_EQ(OWN_ENTRY, s.entry) << Text(s);
          EXPECT_EQ(0, s.timeMs) << Text(s);
        }
        EXPECT_EQ(PLAYING, s.state) << Text(s);
      }
      plan.settings = end.settings;
    }
    const Started last = NextStart(plan.settings, OWN_ENTRY);
    const Place& before = c.crashes.back();
    if (c.resumed.back()) {
      EXPECT_EQ(before.entry, last.entry) << Text(last);
      EXPECT_EQ(before.timeMs, last.timeMs) << Text(last);
    } else {
      EXPECT_EQ(OWN_ENTRY, last.entry) << Text(last);
      EXPECT_EQ(0, last.timeMs) << Text(last);
    }
  }
}

// The guard holds for the place on the list it was set on: the same entry and
// time of a list of another length is another place.
TEST(Resume, TheGuardHoldsForTheListItWasSetOn) {
  const int OTHER_ENTRIES = 10;
  RunPlan plan;
  plan.options = DEFAULTS | RESUME;
  plan.reopenAt = OWN_ENTRY;
  plan.at = A;
  plan.settings = PlayerRunTo(plan).settings;
  const std::string guardOfA = Key(plan.settings, "live_state");
  // Resumed at A; the user loads a list of ten and crashes at its entry 4 soon after.
  plan.at = {A.entry, A_SOON.timeMs, PLAYING, OTHER_ENTRIES};
  const RunEnd end = PlayerRunTo(plan);
  EXPECT_EQ(A.entry, end.started.entry) << Text(end.started);
  EXPECT_EQ(A.timeMs, end.started.timeMs) << Text(end.started);
  // The ticks on the other list ended the guard; a build that kept it (one that
  // did not compare lengths) leaves it beside the new record.
  EXPECT_EQ("<missing>", Key(end.settings, "resumed_from"));
  const std::string keptGuard =
      WithKey(end.settings, L"resumed_from", std::wstring(guardOfA.begin(), guardOfA.end()).c_str());
  for (const std::string& settings : {end.settings, keptGuard}) {
    SCOPED_TRACE(&settings == &end.settings ? "the guard ended" : "the guard kept");
    const Started next = NextStart(settings, OWN_ENTRY, OTHER_ENTRIES);
    EXPECT_EQ(A.entry, next.entry) << Text(next);
    EXPECT_EQ(A_SOON.timeMs, next.timeMs) << Text(next);
  }
}

// A start that put nothing back (stopped at the crash, with "play only if not
// stopped") sets no guard: the user's first crash near that place afterwards
// is resumed.
TEST(Resume, AStartThatRestoredNothingSetsNoGuard) {
  RunPlan plan;
  plan.options = DEFAULTS | RESUME;
  plan.reopenAt = OWN_ENTRY;
  plan.at = {A.entry, 0, STOPPED};
  plan.settings = PlayerRunTo(plan).settings;
  plan.at = {A.entry, 20000};
  const RunEnd end = PlayerRunTo(plan);
  EXPECT_EQ(OWN_ENTRY, end.started.entry) << Text(end.started);
  EXPECT_EQ(STOPPED, end.started.state) << Text(end.started);
  EXPECT_EQ("<missing>", Key(end.settings, "resumed_from"));
  const Started next = NextStart(end.settings, OWN_ENTRY);
  EXPECT_EQ(A.entry, next.entry) << Text(next);
  EXPECT_EQ(20000, next.timeMs) << Text(next);
}

// The settings of a first run with the resume on that crashed at A.
const std::string& CrashedAtA() {
  static const std::string settings = PlayerRunTo("", DEFAULTS | RESUME, 1, 0, A, Ending::Crash).settings;
  return settings;
}

// With a random entry asked for as well, the start plays a random entry, not
// the record's place: nothing to guard. (The run crashes at the place again,
// where a guard, had one been written, would stay.)
TEST(Resume, AStartThatPickedARandomEntrySetsNoGuard) {
  RunPlan plan;
  plan.settings = WithKey(CrashedAtA(), L"options", std::to_wstring(long(DEFAULTS | RESUME | OPT_RANDOM_FILE)).c_str());
  plan.reopenAt = OWN_ENTRY;
  plan.at = A;
  const RunEnd end = PlayerRunTo(plan);
  EXPECT_EQ("<missing>", Key(end.settings, "resumed_from"));
}

// Another plug-in, asked the quit question at a close that comes before the
// delayed start, waits in a loop of its own that runs what was posted: the
// start runs, and resumes, after the close's final save, which took the record
// and its guard out of the file; they stay out.
WNDPROC beneathAsker;
sim::Host* askingHost;
bool resumedDuringTheQuestion;
LRESULT CALLBACK WaitsAtTheQuitQuestion(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER && lParam == sim::code::HOOK_OK_TO_QUIT && askingHost) {
    resumedDuringTheQuestion = askingHost->PumpUntil(
        [] { return askingHost->player.position == A.entry && askingHost->player.timeMs == A.timeMs; }, 3000);
  }
  return CallWindowProcW(beneathAsker, window, message, wParam, lParam);
}

TEST(Resume, AResumeStartedAfterTheFinalSaveSetsNoGuard) {
  const std::string crashed = CrashedAtA();  // a run of its own, before this one
  PlayerRun run;
  run.host.WriteFile(run.SettingsFile(), crashed);
  session::FillPlaylist(run.host, ENTRIES);
  run.host.player.position = OWN_ENTRY;
  askingHost = &run.host;
  resumedDuringTheQuestion = false;
  beneathAsker = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(run.host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WaitsAtTheQuitQuestion)));
  ASSERT_TRUE(run.Start());
  EXPECT_TRUE(run.host.Exit());
  askingHost = nullptr;
  EXPECT_TRUE(resumedDuringTheQuestion) << "the delayed start ran and resumed inside the quit question";
  EXPECT_EQ(L"<missing>", run.host.ReadIni(run.SettingsFile(), L"Corvane", L"resumed_from"));
  EXPECT_EQ(L"<missing>", run.host.ReadIni(run.SettingsFile(), L"Corvane", L"live_state"));
  run.End();
}

// A cancelled end of session saves as a close would: stopped, the player's own
// entry. A crash before the next tick must not bring back the older record of a
// tick that saw the player playing. (Without "play only if not stopped", which
// would keep the next start from playing anything.)
TEST(Resume, ACancelledEndOfSessionOutdatesTheRecord) {
  std::string crashed;
  {
    PlayerRun run;
    run.Set(L"options", long((DEFAULTS & ~OPT_PLAY_IF_NOT_STOPPED) | RESUME));
    run.Set(L"interval", 1);
    session::FillPlaylist(run.host, ENTRIES);
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    run.host.player.position = A.entry;
    run.host.player.timeMs = A.timeMs;
    run.host.player.state = PLAYING;
    const int ticks = run.watch.Ticks();
    ASSERT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() > ticks; }, WAIT_MS));
    ASSERT_NE(L"<missing>", run.host.ReadIni(run.SettingsFile(), L"Corvane", L"live_state"));
    run.host.player.state = STOPPED;
    run.host.player.timeMs = 0;
    run.host.SendToMain(SESSION_NOT_ENDING.message, SESSION_NOT_ENDING.wParam, SESSION_NOT_ENDING.lParam);
    run.Crash();
    crashed = run.host.ReadFile(run.SettingsFile());
  }
  const Started next = NextStart(crashed, 2);
  EXPECT_EQ(2, next.entry) << Text(next);
  EXPECT_EQ(0, next.timeMs) << Text(next);
  EXPECT_EQ(PLAYING, next.state) << Text(next);
}

// The end of a run leaves no live record: the start after it is an ordinary one,
// and the file holds only the keys of before.
TEST(Resume, EveryEndOfARunClearsTheRecord) {
  const session::Message* ends[] = {&CLOSE, &RESTART, &SESSION_ENDING};
  for (const session::Message* close : ends) {
    SCOPED_TRACE(close->name);
    const std::string crashed = PlayerRunTo("", DEFAULTS | RESUME, 1, 0, A, Ending::Crash).settings;
    EXPECT_NE("<missing>", Key(crashed, "live_state"));
    RunPlan plan;
    plan.settings = crashed;
    plan.at = B;
    plan.ending = Ending::Close;
    plan.close = close;
    const RunEnd closed = PlayerRunTo(plan);
    EXPECT_EQ(A.entry, closed.started.entry) << "resumed";
    EXPECT_EQ("<missing>", Key(closed.settings, "live_state"));
    EXPECT_EQ("<missing>", Key(closed.settings, "resumed_from"));
    EXPECT_EQ(std::to_string(B.timeMs + 500), Key(closed.settings, "time_pos")) << "the close captured as ever";
  }
}

// A crash in the middle of the record's write leaves its text cut: the start
// makes nothing of it, and takes it out of the file.
TEST(Resume, AHalfWrittenRecordIsNoRecord) {
  const std::string crashed = PlayerRunTo("", DEFAULTS | RESUME, 1, 0, A, Ending::Crash).settings;
  const std::string record = Key(crashed, "live_state");
  ASSERT_NE("<missing>", record);
  for (size_t cut = 0; cut <= record.size(); ++cut) {
    SCOPED_TRACE("cut to " + std::to_string(cut) + " of \"" + record + "\"");
    const std::wstring text(record.begin(), record.begin() + long(cut));
    PlayerRun run;
    run.host.WriteFile(run.SettingsFile(), WithKey(crashed, L"live_state", text.c_str()));
    session::FillPlaylist(run.host, ENTRIES);
    run.host.player.position = OWN_ENTRY;
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    const bool whole = cut == record.size();
    EXPECT_EQ(whole ? A.entry : OWN_ENTRY, run.host.player.position);
    EXPECT_EQ(whole ? A.timeMs : 0, run.host.player.timeMs);
    EXPECT_EQ(L"<missing>", run.host.ReadIni(run.SettingsFile(), L"Corvane", L"live_state")) << "used up";
    run.End();
  }
}

// While nothing changes (stopped, or paused) no tick writes the record again.
TEST(Resume, TheRecordIsWrittenOnlyWhenTheStateChanges) {
  PlayerRun run;
  run.Set(L"options", long(DEFAULTS | RESUME));
  run.Set(L"interval", 1);
  session::FillPlaylist(run.host, ENTRIES);
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  auto record = [&] { return run.host.ReadIni(run.SettingsFile(), L"Corvane", L"live_state"); };
  auto waitTicks = [&](int n) {
    const int ticks = run.watch.Ticks();
    ASSERT_TRUE(run.host.PumpUntil([&] { return run.watch.Ticks() >= ticks + n; }, 3 * WAIT_MS));
  };
  for (int state : {STOPPED, PAUSED}) {
    SCOPED_TRACE(state == STOPPED ? "stopped" : "paused");
    run.host.player.position = 2;
    run.host.player.timeMs = state == STOPPED ? 0 : 30000;
    run.host.player.state = state;
    waitTicks(1);
    EXPECT_NE(L"<missing>", record());
    // Overwritten behind the plug-in's back: a tick that wrote would put it back.
    session::SetText(run.SettingsFile(), L"live_state", L"untouched");
    waitTicks(3);
    EXPECT_EQ(L"untouched", record());
  }
  run.host.player.state = PLAYING;
  waitTicks(1);
  EXPECT_NE(L"untouched", record()) << "the state changed";
  run.host.Exit();
  EXPECT_EQ(L"<missing>", record());
  run.End();
}

// A file written with the resume on, read with it off, as a version without it
// reads it: the start is the one of before (the markers), the extra keys count
// for nothing, and the options word keeps what it held.
TEST(Resume, AFileOfTheOptionStartsAsBeforeWithoutIt) {
  const std::string crashed = PlayerRunTo("", DEFAULTS | RESUME, 1, 0, A, Ending::Crash).settings;
  ASSERT_NE("<missing>", Key(crashed, "live_state"));
  const DWORD laterBit = 0x40000;
  const std::string off =
      WithKey(crashed, L"options", std::to_wstring(long(DEFAULTS | laterBit)).c_str());
  RunPlan plan;
  plan.settings = off;
  plan.reopenAt = OWN_ENTRY;
  plan.at = B;
  plan.ending = Ending::Close;
  const RunEnd end = PlayerRunTo(plan);
  EXPECT_EQ(OWN_ENTRY, end.started.entry) << Text(end.started);
  EXPECT_EQ(0, end.started.timeMs) << Text(end.started);
  EXPECT_EQ(std::to_string(DEFAULTS | laterBit), Key(end.settings, "options"));
  EXPECT_EQ("<missing>", Key(end.settings, "live_state")) << "the close leaves no record behind";
}

}  // namespace
