#include "run.h"

#include "base/module.h"
#include "long_files.h"
#include "resume.h"
#include "save.h"
#include "settings.h"
#include "test_seams.h"

using namespace corvane;

namespace {
struct RunState {
  RunPhase phase;
  HWND optionsPage;
};
RunState run = {RUN_LOADED, nullptr};

const int RUN_PHASE_COUNT = RUN_REMOVED_ENDED + 1;
const int RUN_EVENT_COUNT = RUN_SETTINGS_REMOVED + 1;

// Every order of the player's calls, row by row: the phase after each event.
// Initialisation posts the start (OPT_DELAY_AUTOPLAY) or runs it. WM_CLOSE,
// WM_ENDSESSION with a non-zero wParam, HC_RESTART and, on a player that has
// it, HC_RESTART_SAFE_MODE take the close path: the timer ends, then the final
// save is made. WM_ENDSESSION with wParam 0 moves nothing. The quit ends the
// timer only, so a close after it still saves. The uninstall's removal holds
// whatever comes after it. A crash is no event: the phase dies with the
// process, and the next start finds what the last tick left (see resume.h).
const RunPhase NEXT_PHASE[RUN_PHASE_COUNT][RUN_EVENT_COUNT] = {
    //                  start posted       start ran          timer ended        final save made    settings removed
    /* loaded */        {RUN_START_PENDING, RUN_RUNNING,       RUN_ENDING,        RUN_ENDED,         RUN_REMOVED},
    /* start pending */ {RUN_START_PENDING, RUN_RUNNING,       RUN_ENDING,        RUN_ENDED,         RUN_REMOVED},
    /* running */       {RUN_RUNNING,       RUN_RUNNING,       RUN_ENDING,        RUN_ENDED,         RUN_REMOVED},
    /* ending */        {RUN_ENDING,        RUN_ENDING,        RUN_ENDING,        RUN_ENDED,         RUN_REMOVED_ENDED},
    /* ended */         {RUN_ENDED,         RUN_ENDED,         RUN_ENDED,         RUN_ENDED,         RUN_REMOVED_ENDED},
    /* removed */       {RUN_REMOVED,       RUN_REMOVED,       RUN_REMOVED_ENDED, RUN_REMOVED,       RUN_REMOVED},
    /* removed, ended */{RUN_REMOVED_ENDED, RUN_REMOVED_ENDED, RUN_REMOVED_ENDED, RUN_REMOVED_ENDED, RUN_REMOVED_ENDED},
};

// Fixed for every version and build of the plug-in, and made from nothing of
// the copy's own (its file name, its path): any two copies find each other. It
// holds the module of the copy that runs.
const wchar_t RUNNING_COPY_PROPERTY[] = L"Corvane.RunningCopy";

bool StartPending(void) { return run.phase == RUN_START_PENDING; }

// Before the delayed start has run, a capture would take the player's own
// start-up state (stopped, time 0) over the saved one.
void SaveAsTheCloseWould(bool startPending, bool restart, bool final) {
  if (startPending) SaveLoadedState(final);
  else SaveState(!HasOption(OPT_ONLY_ON_RESTART) || restart, final);
}
}  // namespace

void ReportRunEvent(RunEvent event) { run.phase = NEXT_PHASE[run.phase][event]; }

bool SavingEnabled(void) { return run.phase != RUN_REMOVED && run.phase != RUN_REMOVED_ENDED; }
bool FinalSaveMade(void) { return run.phase == RUN_ENDED; }
bool SaveTimerMayRun(void) {
  return run.phase == RUN_LOADED || run.phase == RUN_START_PENDING || run.phase == RUN_RUNNING ||
         run.phase == RUN_REMOVED;
}

void ClosePath(bool restart) {
  const bool startPending = StartPending();
  // Ended first: a delayed start or the options page arriving later must not
  // start ticks whose markers would overwrite the final save, or whose routine
  // outlives the module.
  StopSaveTimer();
  ReportRunEvent(RUN_TIMER_ENDED);
  // The page takes its controls into the settings while it is destroyed, so they
  // are part of the save below.
  if (run.optionsPage && IsWindow(run.optionsPage)) {
    DestroyWindow(run.optionsPage);
    run.optionsPage = nullptr;
  }
  SaveAsTheCloseWould(startPending, restart, true);
  LeaveAtClose();
  ClearLiveRecord();
}

void SessionNotEnding(void) {
  if (!FinalSaveMade()) SaveAsTheCloseWould(StartPending(), false, false);
}

void QuitRun(void) {
  StopSaveTimer();
  ReportRunEvent(RUN_TIMER_ENDED);
  // At the player's exit the window is gone already, and the claim with it.
  HWND window = HostWindow();
  if (IsWindow(window) && GetPropW(window, RUNNING_COPY_PROPERTY) == HANDLE(PluginInstance())) {
    RemovePropW(window, RUNNING_COPY_PROPERTY);
  }
}

bool AnotherCopyRuns(void) { return GetPropW(HostWindow(), RUNNING_COPY_PROPERTY) != nullptr; }

void ClaimPlayer(void) { SetPropW(HostWindow(), RUNNING_COPY_PROPERTY, HANDLE(PluginInstance())); }

void SetOpenOptionsPage(HWND page) { run.optionsPage = page; }

HWND OpenOptionsPage(void) { return run.optionsPage; }
RunPhase CurrentRunPhase(void) { return run.phase; }
void ResetRun(void) { run = RunState{RUN_LOADED, nullptr}; }
