// The plug-in's own message: a player code registered for the name "corvane",
// posted to the player's main window with a step number, and caught by the hook.
#pragma once
#include <windows.h>

// StartupMessage steps (wParam of the plug-in's own message). The repeated
// seek posts the step after its own too, and nothing answers that one (2).
enum StartupStep { STARTUP_RUN_DELAYED = 0, STARTUP_REPEAT_SEEK = 1, STARTUP_PLAY_UNLESS_PLAYING = 3 };

// Asks the player for the code of the name "corvane".
void RegisterStartupMessage(void);
// The player's code for the name "corvane"; -1 before registration.
int StartupMessage(void);
// False when the player answered no code above its own: then no message is the
// plug-in's, and nothing can be posted to itself.
bool HasStartupMessage(void);
bool IsStartupMessage(UINT message, LPARAM lParam);
