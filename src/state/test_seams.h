// What only tests and benchmarks read or reset of the state's module data.
// Besides them, only the files that define these routines include this header.
#pragma once
#include <windows.h>

#include "run.h"

// The running periodic save's timer, chosen by the system; 0 when none runs.
UINT_PTR SaveTimer(void);
// The periodic save's routine, as each tick calls it.
void CALLBACK OnSaveTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
// Milliseconds between ticks for an interval in seconds, inside the range the
// platform's timers accept; 0 for an interval that runs no timer.
UINT SaveTimerPeriod(int interval);
RunPhase CurrentRunPhase(void);
// Back to the phase of a freshly loaded module, no page open.
void ResetRun(void);
// Back to a freshly loaded module's store, the table's memory kept for the next load.
void ResetKeptPositions(void);
// The long file's own timer while a file is followed; 0 when none runs.
UINT_PTR LongFileTimer(void);
// Its routine, as each tick calls it.
void CALLBACK OnLongFileTick(HWND window, UINT message, UINT_PTR id, DWORD time);
// The period of the timers started from now on, in ms (0: the plug-in's own).
// Tests that call the routine themselves take one no test outlasts, so that
// the loop's real ticks do not come between theirs.
void SetLongFileTickPeriod(UINT ms);
// Back to a freshly loaded module's follow: nothing followed, no store loaded.
void ResetLongFiles(void);
