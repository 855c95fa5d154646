// Where the player's run of the plug-in stands: one phase, moved only by the
// events below, and every rule that depends on it read from it (whether the
// settings may be written, whether the close's save is made, whether the
// periodic save may run, what a close saves) together with the open options page.
// The ground floor of the state: read by the saves, the live record, the long
// files and the close path (close.h) that drives them, it calls none of them.
#pragma once
#include <windows.h>

enum RunPhase {
  RUN_LOADED,             // nothing started or posted yet
  RUN_START_PENDING,      // the delayed start is posted and has not run: the player still
                          // holds its own start-up state, not the one the settings hold
  RUN_RUNNING,            // the start has run
  RUN_ENDING,             // the close path has begun, or the player quit without a close:
                          // the timer is ended, the final save not made
  RUN_ENDED,              // the final save is made: no later close saves again
  RUN_REMOVED,            // the section is removed while the run goes on: nothing is written
                          // again, the periodic save still asks the player for its own saves
  RUN_REMOVED_ENDED,      // the section is removed and the run is over
};

// What moves the phase. Each is named after the moment it stands for.
enum RunEvent {
  RUN_START_POSTED,       // initialisation posted the delayed start
  RUN_START_RAN,          // the startup sequence ran, at initialisation or on the delayed start
  RUN_TIMER_ENDED,        // the close path began, or the player's quit
  RUN_FINAL_SAVE_MADE,    // the close's save was written
  RUN_SETTINGS_REMOVED,   // the uninstall removed the section
  RUN_CLOSE_REFUSED,      // the close passed on, and the main window lives: the quit was refused
};

// Moves the phase by the one table of the run's orders (run.cpp).
void ReportRunEvent(RunEvent event);

// Readings of the phase.
bool SavingEnabled(void);
bool FinalSaveMade(void);
bool SaveTimerMayRun(void);
// The delayed start is posted and has not run.
bool StartPending(void);

// The options tab page now open, or null; the options dialog sets it, and the
// close path destroys it.
void SetOpenOptionsPage(HWND page);
HWND OpenOptionsPage(void);
