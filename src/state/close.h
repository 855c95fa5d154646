// The end of the player's run as the player asks for it. The top floor of the
// state: it drives the saves, the live record and the long files, and moves the
// run's phase (run.h); none of them calls it.
#pragma once

// The close path: WM_CLOSE, WM_ENDSESSION with a non-zero wParam, and both
// restart requests (`restart` true). Ends the timer, destroys the open options
// page (it takes its controls into the settings as it goes), makes the final
// save, leaves the long file still playing, and ends the live record. A later
// close only destroys a page opened since.
void ClosePath(bool restart);
// After a close-type message that took the close path has passed on, the main
// window still lives: another module refused the quit, and the player goes on.
// So does the run: the timer, the live record and the long file's tracking
// resume, and the next close saves its own moment. What this close wrote stays.
void CloseRefused(void);
// WM_ENDSESSION with wParam 0: Windows asked to end the session and then did
// not. The run goes on: the state is saved and nothing ends (timer, open page,
// phase stay), unless the final save is made already.
void SessionNotEnding(void);
// The player's quit: a tick after it would run unloaded code, whether or not a
// close came first.
void QuitRun(void);
