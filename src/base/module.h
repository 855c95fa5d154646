// The plug-in module's two facts from the player, its main window (the target
// of every request) and its own instance, and how long the module stays loaded.
#pragma once
#include <windows.h>

namespace corvane {

// The player fills its main window into the descriptor after loading the module
// and before initialisation; the descriptor's owner names that field here, so
// the window is always read as the player left it.
void BindHostWindow(const HWND* field);
HWND HostWindow(void);

// The plug-in's own module instance, copied from the descriptor by initialisation.
HINSTANCE PluginInstance(void);
void SetPluginInstance(HINSTANCE instance);

// Keeps the module that holds this code loaded for the rest of the process: for
// when something that outlives the player's unload (a window procedure or an
// import slot another component chains to) may still call into it.
void KeepModuleLoaded(void);

// A counted hold on the module that holds this code, for while a record another
// module can reach (the shared preferences table) points into it: the player's
// FreeLibrary then leaves the module loaded. The hold is given back only from a
// call of the player's, while its own reference still stands.
void HoldModule(void);
void ReleaseModule(void);

}  // namespace corvane
