// The run's orders, driven through the run's own routines: each order of start,
// close, restart, end of session, quit and uninstall leaves the run in one phase,
// has written what its save wrote, and lets the periodic save run or not. A crash
// is no event: the run stops where the last event left it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linked.h"
#include "plugin/uninstall.h"
#include "state/close.h"
#include "state/run.h"
#include "state/save.h"
#include "state/test_seams.h"

using namespace fixture;

namespace {

enum class Event {
  StartPosted,       // initialisation posts the delayed start
  StartRan,          // the startup sequence runs
  Close,             // WM_CLOSE, and WM_ENDSESSION with a non-zero wParam
  Restart,           // either restart request
  SessionNotEnding,  // WM_ENDSESSION with wParam 0
  Quit,
  Uninstall,
  PlayOn,            // the player moves on: a later capture would find another time
  CloseRefused,      // the close passed on and the main window lives: another module refused the quit
};

void Apply(Event event, sim::Host& host) {
  switch (event) {
    case Event::StartPosted: ReportRunEvent(RUN_START_POSTED); break;
    case Event::StartRan: ReportRunEvent(RUN_START_RAN); break;
    case Event::Close: ClosePath(false); break;
    case Event::Restart: ClosePath(true); break;
    case Event::SessionNotEnding: SessionNotEnding(); break;
    case Event::Quit: QuitRun(); break;
    case Event::Uninstall: RemoveSettingsForGood(); break;
    case Event::PlayOn: host.player.timeMs = 50000; break;
    case Event::CloseRefused: CloseRefused(); break;
  }
}

const char* PhaseName(RunPhase phase) {
  switch (phase) {
    case RUN_LOADED: return "loaded";
    case RUN_START_PENDING: return "start pending";
    case RUN_RUNNING: return "running";
    case RUN_ENDING: return "ending";
    case RUN_ENDED: return "ended";
    case RUN_REMOVED: return "settings removed";
    case RUN_REMOVED_ENDED: return "settings removed, ended";
  }
  return "no phase";
}

// The file as loaded holds time 7000 and no interval; memory has interval 1, so
// any save writes it. A capture finds 42000 (50000 after PlayOn); a save before
// the delayed start writes the loaded 7000.
const wchar_t MISSING[] = L"<missing>";

struct Order {
  const char* name;
  std::vector<Event> events;
  RunPhase phase;
  const wchar_t* timePos;   // the file's time_pos afterwards
  const wchar_t* interval;  // the file's interval afterwards: written by a save or not
  bool timerMayRun;
};

using E = Event;
const Order ORDERS[] = {
    {"nothing yet", {}, RUN_LOADED, L"7000", MISSING, true},
    {"start, then close", {E::StartRan, E::Close}, RUN_ENDED, L"42000", L"1", false},
    {"start, then restart", {E::StartRan, E::Restart}, RUN_ENDED, L"42000", L"1", false},
    {"close before the delayed start ran saves the loaded state", {E::StartPosted, E::Close}, RUN_ENDED,
     L"7000", L"1", false},
    {"delayed start, then close", {E::StartPosted, E::StartRan, E::Close}, RUN_ENDED, L"42000", L"1", false},
    {"the delayed start after the close starts no timer", {E::StartPosted, E::Close, E::StartRan}, RUN_ENDED,
     L"7000", L"1", false},
    {"cancelled end of session saves and goes on", {E::StartRan, E::SessionNotEnding}, RUN_RUNNING, L"42000",
     L"1", true},
    {"cancelled end of session before the delayed start ran", {E::StartPosted, E::SessionNotEnding},
     RUN_START_PENDING, L"7000", L"1", true},
    {"cancelled end of session, then close",
     {E::StartRan, E::SessionNotEnding, E::PlayOn, E::Close}, RUN_ENDED, L"50000", L"1", false},
    {"cancelled end of session after the close saves nothing",
     {E::StartRan, E::Close, E::PlayOn, E::SessionNotEnding}, RUN_ENDED, L"42000", L"1", false},
    {"a second close (the first vetoed) saves nothing", {E::StartRan, E::Close, E::PlayOn, E::Close}, RUN_ENDED,
     L"42000", L"1", false},
    {"a refused close: the run goes on, the timer may run", {E::StartRan, E::Close, E::CloseRefused}, RUN_RUNNING,
     L"42000", L"1", true},
    {"a refused close, then the real close saves its own moment",
     {E::StartRan, E::Close, E::CloseRefused, E::PlayOn, E::Close}, RUN_ENDED, L"50000", L"1", false},
    {"a refused close after the removal: removed, the timer goes on",
     {E::StartRan, E::Uninstall, E::Close, E::CloseRefused}, RUN_REMOVED, MISSING, MISSING, true},
    {"a refusal with no close before it moves nothing", {E::StartRan, E::CloseRefused}, RUN_RUNNING, L"7000",
     MISSING, true},
    {"quit without close ends the timer and saves nothing", {E::StartRan, E::Quit}, RUN_ENDING, L"7000", MISSING,
     false},
    {"a close after the quit still saves", {E::StartRan, E::Quit, E::Close}, RUN_ENDED, L"42000", L"1", false},
    {"close, then quit", {E::StartRan, E::Close, E::PlayOn, E::Quit}, RUN_ENDED, L"42000", L"1", false},
    {"a crash while running leaves what was loaded", {E::StartRan}, RUN_RUNNING, L"7000", MISSING, true},
    {"uninstall while running: the timer goes on", {E::StartRan, E::Uninstall}, RUN_REMOVED, MISSING, MISSING,
     true},
    {"uninstall, then close writes nothing", {E::StartRan, E::Uninstall, E::Close}, RUN_REMOVED_ENDED, MISSING,
     MISSING, false},
    {"uninstall, then a cancelled end of session", {E::StartRan, E::Uninstall, E::SessionNotEnding}, RUN_REMOVED,
     MISSING, MISSING, true},
    {"close, then uninstall", {E::StartRan, E::Close, E::Uninstall}, RUN_REMOVED_ENDED, MISSING, MISSING, false},
    {"quit, then uninstall", {E::StartRan, E::Quit, E::Uninstall}, RUN_REMOVED_ENDED, MISSING, MISSING, false},
};

TEST(RunOrders, EachOrderReachesItsPhaseWithItsSavesAndTimer) {
  for (const Order& order : ORDERS) {
    SCOPED_TRACE(order.name);
    LinkedPlugin plugin;
    sim::Host& host = plugin.host;
    host.player.playlist = {L"a.mp3", L"b.mp3", L"c.mp3"};
    host.player.position = 1;
    host.player.timeMs = 42000;
    host.player.state = 1;
    plugin.WriteSettings(host.iniFile, L"time_pos=7000\r\ntrack=2\r\nlength=3\r\n");
    ResetRun();
    ChooseSettingsFile();
    LoadSettings();
    Settings().interval = 1;

    for (Event event : order.events) Apply(event, host);

    EXPECT_STREQ(PhaseName(order.phase), PhaseName(CurrentRunPhase()));
    EXPECT_EQ(std::wstring(order.timePos), host.ReadIni(host.iniFile, L"Corvane", L"time_pos"));
    EXPECT_EQ(std::wstring(order.interval), host.ReadIni(host.iniFile, L"Corvane", L"interval"));
    StartSaveTimer();
    EXPECT_EQ(order.timerMayRun, SaveTimer() != 0) << "whether the periodic save may run";
    StopSaveTimer();
  }
  ResetRun();
}

}  // namespace
