// The uninstall's answer Yes, as far as the running plug-in goes.
#pragma once

// Deletes the section of the chosen settings file and ends every write of it for
// this run: no later save, tick, close or saved-tab write puts it back. The
// periodic save still asks the player for its own saves.
void RemoveSettingsForGood(void);
