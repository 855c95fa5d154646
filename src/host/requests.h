// Requests and commands to the player's main window (HostWindow).
#pragma once
#include <windows.h>

// Sends WM_USER with wParam `argument` and lParam `code`; returns the answer.
LRESULT AskHost(int code, WPARAM argument);
// The same, posted: the player handles it after the current message.
void PostHost(int code, WPARAM argument);
// WM_COMMAND with wParam `command` and lParam 0, sent to `window`.
void SendCommand(HWND window, int command);
void PostCommand(HWND window, int command);
