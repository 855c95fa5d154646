// Scenarios of Corvane's demo, each run against a fresh simulated player.
#pragma once
#include <string>

#include "report.h"
#include "simhost.h"

namespace demo {
void Lifecycle(const std::wstring& dll);
void Settings(const std::wstring& dll);
void Restore(const std::wstring& dll);
void Preferences(const std::wstring& dll);
}  // namespace demo
