// Scenarios of the demo session, each run against a fresh simulated player.
#pragma once
#include <string>

#include "simhost.h"

namespace demo {
// Prints the requests logged since the last call, then clears the log.
void Show(const char* title, sim::Host& host);

void Lifecycle(const std::wstring& dll);
void Settings(const std::wstring& dll);
void Restore(const std::wstring& dll);
void Preferences(const std::wstring& dll);
}  // namespace demo
