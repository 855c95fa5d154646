// Scenarios of Corvane's demo, each run against a fresh simulated player.
#pragma once
#include <string>

#include "report.h"
#include "simhost.h"

namespace demo {
// The player every scenario plays: the 5.9 one, whose interface Corvane is checked against.
inline sim::HostOptions DemoPlayer() {
  sim::HostOptions options;
  options.version = sim::PLAYER_5_9;
  return options;
}

// The playing scenarios' six-entry playlist and their m:ss times ("-" for none);
// the player's state in words is sim::PlayStateName.
void FillPlaylist(sim::Host& host);
std::string Clock(int ms);

void Lifecycle(const std::wstring& dll);
void Settings(const std::wstring& dll);
void Restore(const std::wstring& dll);
void Preferences(const std::wstring& dll);
void Crash(const std::wstring& dll);
void LongFiles(const std::wstring& dll);
// The player of the crash scenario, run as a process of its own: starts from the
// settings in `file`, plays `entry` up to `timeMs`, leaves the settings in `file`
// and dies with CRASH_EXIT_CODE.
const int CRASH_EXIT_CODE = 3;
int CrashingPlayer(const std::wstring& dll, const std::wstring& file, int entry, int timeMs);
}  // namespace demo
