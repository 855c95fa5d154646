// What only tests and benchmarks read or reset of the state's module data.
// Besides them, only the files that define these routines include this header.
#pragma once
#include <windows.h>

#include "run.h"

// The running periodic save's timer, chosen by the system; 0 when none runs.
UINT_PTR SaveTimer(void);
// The options page the close path would destroy.
HWND OpenOptionsPage(void);
RunPhase CurrentRunPhase(void);
// Back to the phase of a freshly loaded module, no page open.
void ResetRun(void);
