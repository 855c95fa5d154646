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
