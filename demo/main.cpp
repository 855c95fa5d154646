// Corvane in the simulated player, scenario by scenario: what the plug-in asks
// of the player, and what the user would see.
#include <cstdio>

#include "demo.h"

// corvane_demo.exe [gen_corvane.dll]: the DLL beside the program unless another
// build of it is named.
int wmain(int argc, wchar_t** argv) {
  std::wstring dll = argc > 1 ? argv[1] : sim::PluginPath();
  std::printf("Corvane in the simulated %s\n", sim::PlayerName(demo::DemoPlayer().version).c_str());
  demo::Lifecycle(dll);
  demo::Settings(dll);
  demo::Restore(dll);
  demo::Preferences(dll);
  return 0;
}
