// A session in the simulated player with the real plug-in: what the plug-in asks
// of the player, and what the user would see.
#include <cstdio>

#include "simhost.h"

using namespace sim;

namespace {
void Show(const char* title, Host& host) {
  std::printf("\n== %s\n", title);
  for (const Request& r : host.log) std::printf("  %s\n", DescribeRequest(r, &host).c_str());
  for (const MessageBoxRecord& box : host.boxes) {
    std::printf("  message box \"%s\": %s\n", Narrow(box.caption).c_str(), Narrow(box.text).c_str());
  }
  host.ClearLog();
  host.boxes.clear();
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring dll = argc > 1 ? argv[1] : PluginPath();
  Host host;
  if (!host.Load(dll)) {
    for (auto& e : host.loadErrors) std::printf("load failed: %s\n", e.c_str());
    return 1;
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
  return 0;
}
