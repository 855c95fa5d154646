// What the parts of the simulated player tell each other; no program or test
// includes this.
#pragma once
#include <windows.h>

namespace sim {
class Host;
struct Player;
namespace internal {

// The player's start routine on its current entry: the input opened (or its
// failure posted as an end of file), then the start notices (playback.cpp).
void StartEntry(Host& host);
// The input closed, then the stop notice: fullstop 0 for a stop or a switch
// (the old time in the record), 1 at a file's end when the list moves on, 2
// when it ended there.
void StopPlayback(Host& host, int fullstop);
// A switch to another entry: the list names it first, then the old file is
// closed and, with `start`, the new one started.
void SwitchTo(Host& host, int index, bool start);
// The player's handler of the input's end of file.
void FileEnded(Host& host);
// True (once) when this message is the notice the player is sending itself.
bool IsOwnNotice(UINT message, WPARAM wParam, LPARAM lParam);
// The player's procedure on a message it sent itself: its own command runs, its
// questions get its own answer (-1: as usual), its notices nothing.
LRESULT OwnAnswer(Host& host, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A message the player sends itself through whatever stands in front of its
// main window; what the front answers.
LRESULT SendOwnMessage(Host& host, UINT message, WPARAM wParam, LPARAM lParam);
// The player's MISC_NOTICE of `kind`, posted to its main window; TakeOwnPost
// tells it from anyone else's post as the loop takes it (once).
void PostMisc(Host& host, int kind);
bool TakeOwnPost(const Host& host, const MSG& msg);
void ForgetOwnPosts(void);
// The next-entry (FILE_ENDED) or previous-entry question, wParam 0: -1 (the
// player's own answer) is "as usual", an entry of the list is played instead.
int AskWhichEntry(Host& host, long question);
// The player's deterministic "random" entry of `count` (player.cpp).
int NextRandom(Player& player, int count);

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
