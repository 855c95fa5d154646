// What a session in the simulated player showed, printed in words for people:
// the requests and service calls of a step, the message boxes the user saw, the
// Preferences tree and the page shown. The demo and the runner for plug-in
// authors print their sessions with these.
#pragma once
#include "host.h"

namespace sim {

// Prints what was asked of the player and shown to the user since the last
// step, under `title`, then forgets it.
void PrintStep(const char* title, Host& host);
// The Preferences tree as the user sees it, the selected item marked.
void PrintPrefsTree(const Host& host);
// The page shown: its tabs, the one selected, and the dialog under it.
void PrintPrefsPage(const Host& host);

}  // namespace sim
