#include "framework.h"

// Where the player's dialog-creation imports get patched while the table is
// published, and put back at the owner's teardown. Not built yet: the player's
// dialogs are created unchanged.
void InterceptHostDialogs(void) {}
void ReleaseHostDialogs(void) {}
