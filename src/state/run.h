// Where the player's run of the plug-in stands: one phase, moved only by the
// events below, and every rule that depends on it read from it (whether the
// settings may be written, whether the close's save is made, whether the
// periodic save may run, what a close saves) together with the open options page.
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
};

// Moves the phase by the one table of the run's orders (run.cpp).
void ReportRunEvent(RunEvent event);

// Readings of the phase.
bool SavingEnabled(void);
bool FinalSaveMade(void);
bool SaveTimerMayRun(void);

// The close path: WM_CLOSE, WM_ENDSESSION with a non-zero wParam, and both
// restart requests (`restart` true). Ends the timer, destroys the open options
// page (it takes its controls into the settings as it goes), makes the final
// save, and ends the live record. A later close only destroys a page opened since.
void ClosePath(bool restart);
// WM_ENDSESSION with wParam 0: Windows asked to end the session and then did
// not. The run goes on: the state is saved and nothing ends (timer, open page,
// phase stay), unless the final save is made already.
void SessionNotEnding(void);
// The player's quit: a tick after it would run unloaded code, whether or not a
// close came first. Gives the player back to any copy loaded later.
void QuitRun(void);

// One copy of the plug-in per player: a user may keep two files of it, or two
// builds, in the player's folder, and the player loads every one. The first to
// start claims the player's main window; a later one finds the claim and stands
// down before it asks the player anything. The claim goes with the first copy's
// quit, or with the window when the process ends.
bool AnotherCopyRuns(void);
void ClaimPlayer(void);

// The options tab page now open, or null; the options dialog sets it.
void SetOpenOptionsPage(HWND page);
