/*
 * Sends messages, waiting until they are handled, or posts them to the queue; a request's code
 * goes in lParam, a command's id in wParam.
 */
#include "requests.h"

#include "base/module.h"

using namespace corvane;

LRESULT AskHost(int code, WPARAM argument) { return SendMessageW(HostWindow(), WM_USER, argument, code); }
void PostHost(int code, WPARAM argument) { PostMessageW(HostWindow(), WM_USER, argument, code); }
void SendCommand(HWND window, int command) { SendMessageW(window, WM_COMMAND, WPARAM(command), 0); }
void PostCommand(HWND window, int command) { PostMessageW(window, WM_COMMAND, WPARAM(command), 0); }
