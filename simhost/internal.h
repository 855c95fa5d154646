// What the parts of the simulated player tell each other; no program or test
// includes this.
#pragma once
#include <windows.h>

namespace sim {
class Host;
namespace internal {

// The player's answer to a request or command that reached one of its windows
// (player.cpp).
LRESULT Answer(Host& host, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The Preferences dialog's codes: ADD_PAGE_NARROW, ADD_PAGE, REMOVE_PAGE,
// UPDATE_PAGE_NARROW, UPDATE_PAGE and OPEN_PREFS_AT_PAGE (prefs.cpp).
LRESULT PrefsRequest(Host& host, int request, WPARAM wParam);
// A window of the host is being destroyed, by whoever: the player forgets its
// Preferences dialog or page dialog there.
void WindowGoing(Host& host, HWND window);
// The end of a host: what the Preferences dialog kept for it goes.
void ForgetPrefs(const Host& host);

// The player's own use of its language service for a dialog of its own: from
// the language pack's module when it holds the template, else from the
// player's; with CreateDialogParamA when `narrow` (services.cpp).
HWND CreatePlayerDialog(HINSTANCE languagePack, int templateId, HWND parent, DLGPROC procedure, LPARAM parameter,
                        bool narrow);

// Code GET_FILE_TYPE_FILTER (filedialog.cpp); the plug-ins' frees of the list are watched.
LRESULT HandOutFileTypeFilter(Host& host, WPARAM wParam);

}  // namespace internal
}  // namespace sim
