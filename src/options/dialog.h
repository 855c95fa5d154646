// The dialog procedure of both tabs of the options page, "Autoplay Options"
// (dialog 101) and "Extra Options" (dialog 102), and the rules that keep their
// controls consistent. One tab dialog exists at a time. A step that names a
// control of the other tab does nothing on the tab at hand.
#pragma once
#include <windows.h>

// Shows the settings when a tab opens, applies the interval, the logon entry and
// the two texts as they change, and takes every check box (and the list choice)
// into the settings when the tab is destroyed. Nothing is written to the
// settings file here: the next save does that. Returns FALSE for every message.
// The creation parameter is the tab's entry index: 0 "Autoplay Options", 1 "Extra Options".
INT_PTR CALLBACK OptionsDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
