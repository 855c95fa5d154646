// The plug-in's procedure in front of the player's main window.
#pragma once
#include <windows.h>

LRESULT CALLBACK MainWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void InstallMainWindowHook(void);
void RemoveMainWindowHook(void);

// The options tab page now open, or null; the close path destroys it before saving.
HWND OpenOptionsPage(void);
void SetOpenOptionsPage(HWND page);
