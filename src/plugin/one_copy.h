// One copy of the plug-in per player: a user may keep two files of it, or two
// builds, in the player's folder, and the player loads every one. The first to
// start claims the player's main window; a later one finds the claim and stands
// down before it asks the player anything. The claim goes with the first copy's
// quit, or with the window when the process ends.
#pragma once

bool AnotherCopyRuns(void);
void ClaimPlayer(void);
// At the quit: gives the player back to any copy loaded later.
void ReleasePlayer(void);
