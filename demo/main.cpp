// Corvane in the simulated player, scenario by scenario: what the plug-in asks
// of the player, and what the user would see.
#include <cstdio>

#include "demo.h"

// corvane_demo.exe [gen_corvane.dll]: the DLL beside the program unless another
// build of it is named. The crash scenario runs the program again, with
// --crashing-run, as the player that crashes.
int wmain(int argc, wchar_t** argv) {
  if (argc == 6 && std::wstring(argv[1]) == L"--crashing-run") {
    return demo::CrashingPlayer(argv[2], argv[3], _wtoi(argv[4]), _wtoi(argv[5]));
  }
  std::wstring dll = argc > 1 ? argv[1] : sim::PluginPath();
  std::printf("Corvane in the simulated %s\n", sim::PlayerName(demo::DemoPlayer().version).c_str());
  demo::Lifecycle(dll);
  demo::Settings(dll);
  demo::Restore(dll);
  demo::Crash(dll);
  demo::LongFiles(dll);
  demo::Preferences(dll);
  return 0;
}
