#include "run.h"

#include "test_seams.h"

namespace {
struct RunState {
  RunPhase phase;
  HWND optionsPage;
};
RunState run = {RUN_LOADED, nullptr};

const int RUN_PHASE_COUNT = RUN_REMOVED_ENDED + 1;
const int RUN_EVENT_COUNT = RUN_CLOSE_REFUSED + 1;

// Every order of the player's calls, row by row: the phase after each event.
// Initialisation posts the start (OPT_DELAY_AUTOPLAY) or runs it. WM_CLOSE,
// WM_ENDSESSION with a non-zero wParam, HC_RESTART and, on a player that has
// it, HC_RESTART_SAFE_MODE take the close path: the timer ends, then the final
// save is made. WM_ENDSESSION with wParam 0 moves nothing. The quit ends the
// timer only, so a close after it still saves. The uninstall's removal holds
// whatever comes after it. A close whose quit another module refused leaves
// the player running: the run goes back to running (or, removed, to removed),
// and the next close saves its own moment; only the hook tells of it, and the
// quit takes the hook down first. A crash is no event: the phase dies with the
// process, and the next start finds what the last tick left (see resume.h).
const RunPhase NEXT_PHASE[RUN_PHASE_COUNT][RUN_EVENT_COUNT] = {
    //                  start posted       start ran          timer ended        final save made    settings removed   close refused
    /* loaded */        {RUN_START_PENDING, RUN_RUNNING,       RUN_ENDING,        RUN_ENDED,         RUN_REMOVED,       RUN_LOADED},
    /* start pending */ {RUN_START_PENDING, RUN_RUNNING,       RUN_ENDING,        RUN_ENDED,         RUN_REMOVED,       RUN_START_PENDING},
    /* running */       {RUN_RUNNING,       RUN_RUNNING,       RUN_ENDING,        RUN_ENDED,         RUN_REMOVED,       RUN_RUNNING},
    /* ending */        {RUN_ENDING,        RUN_ENDING,        RUN_ENDING,        RUN_ENDED,         RUN_REMOVED_ENDED, RUN_ENDING},
    /* ended */         {RUN_ENDED,         RUN_ENDED,         RUN_ENDED,         RUN_ENDED,         RUN_REMOVED_ENDED, RUN_RUNNING},
    /* removed */       {RUN_REMOVED,       RUN_REMOVED,       RUN_REMOVED_ENDED, RUN_REMOVED,       RUN_REMOVED,       RUN_REMOVED},
    /* removed, ended */{RUN_REMOVED_ENDED, RUN_REMOVED_ENDED, RUN_REMOVED_ENDED, RUN_REMOVED_ENDED, RUN_REMOVED_ENDED, RUN_REMOVED},
};
}  // namespace

void ReportRunEvent(RunEvent event) { run.phase = NEXT_PHASE[run.phase][event]; }

bool SavingEnabled(void) { return run.phase != RUN_REMOVED && run.phase != RUN_REMOVED_ENDED; }
bool FinalSaveMade(void) { return run.phase == RUN_ENDED; }
bool SaveTimerMayRun(void) {
  return run.phase == RUN_LOADED || run.phase == RUN_START_PENDING || run.phase == RUN_RUNNING ||
         run.phase == RUN_REMOVED;
}
bool StartPending(void) { return run.phase == RUN_START_PENDING; }

void SetOpenOptionsPage(HWND page) { run.optionsPage = page; }
HWND OpenOptionsPage(void) { return run.optionsPage; }

RunPhase CurrentRunPhase(void) { return run.phase; }
void ResetRun(void) { run = RunState{RUN_LOADED, nullptr}; }
