// Scenarios of the demo session, each run against a fresh simulated player.
#pragma once
#include <string>

#include "simhost.h"

namespace demo {
// Prints the requests logged since the last call, then clears the log.
void Show(const char* title, sim::Host& host);

// The Preferences tree as the user sees it, the selected item marked.
void PrintTree(const sim::Host& host);
// The page shown: its tabs, the one selected, and the dialog under it.
void PrintPage(const sim::Host& host);

void Lifecycle(const std::wstring& dll);
void Settings(const std::wstring& dll);
void Restore(const std::wstring& dll);
void Preferences(const std::wstring& dll);
// Any general-purpose plug-in: initialisation, configuration, close and quit;
// false when the player cannot use the module.
bool AnyPlugin(const std::wstring& dll);
}  // namespace demo
