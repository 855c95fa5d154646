/*
 * Takes one plug-in through a whole session on a fresh simulated player, printing the requests
 * logged at each stage; a failed load prints its reasons and ends the scenario there.
 */
#include <cstdio>

#include "demo.h"

using namespace sim;

void demo::Lifecycle(const std::wstring& dll) {
  Host host;
  if (!host.Load(dll)) {
    for (auto& e : host.loadErrors) std::printf("load failed: %s\n", e.c_str());
    return;
  }
  std::printf("loaded %s\n", Narrow(dll).c_str());
  int result = host.Init();
  host.Pump();
  std::printf("init returned %d; description \"%s\"\n", result, host.descriptor->description);
  Show("initialisation", host);
  host.Config();
  host.Pump();
  Show("configuration", host);
  host.SendToMain(WM_CLOSE, 0, 0);
  host.Quit();
  host.Unload();
  Show("close and quit", host);
}
