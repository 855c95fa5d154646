// The plug-in's procedure in front of the player's main window: the delayed
// start, the repeated seek for ".wma" entries, the start-of-list override, and
// the close-type messages handed to the run. Every message is passed on unchanged.
#pragma once
#include <windows.h>

void InstallMainWindowHook(void);
// Posts the delayed start to the player's main window; false, with nothing
// posted, when the plug-in has no message of its own (the start then runs now).
bool QueueDelayedStart(void);
// Puts the player's procedure back when the hook is still the window's
// procedure; otherwise another procedure forwards to the hook, and the module is
// kept loaded for the rest of the process so that its chain never calls into
// unloaded code.
void RemoveMainWindowHook(void);
