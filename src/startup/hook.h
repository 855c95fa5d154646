// The plug-in's procedure in front of the player's main window: the delayed
// start, the repeated seek for ".wma" entries, the save at close and restart, and
// the start-of-list override. Every message is passed on unchanged.
#pragma once
#include <windows.h>

LRESULT CALLBACK MainWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void InstallMainWindowHook(void);
// Posts the delayed start to the player's main window; false, with nothing
// posted, when the plug-in has no message of its own (the start then runs now).
bool QueueDelayedStart(void);
// Puts the player's procedure back when the hook is still the window's
// procedure; otherwise another procedure forwards to the hook, and the module is
// kept loaded for the rest of the process so that its chain never calls into
// unloaded code.
void RemoveMainWindowHook(void);

// The options tab page now open, or null; the close path destroys it before saving.
HWND OpenOptionsPage(void);
void SetOpenOptionsPage(HWND page);
