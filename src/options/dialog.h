// The dialog procedure of both tabs of the options page.
#pragma once
#include <windows.h>

// The creation parameter is the tab's entry index: 0 "Autoplay Options", 1 "Extra Options".
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
