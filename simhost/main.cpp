// A session in the simulated player with the real plug-in: what the plug-in asks
// of the player, and what the user would see.
#include <cstdio>

#include "demo.h"

using namespace sim;

namespace demo {
void Show(const char* title, Host& host) {
  std::printf("\n== %s\n", title);
  for (const Request& r : host.log) std::printf("  %s\n", DescribeRequest(r, &host).c_str());
  for (const MessageBoxRecord& box : host.boxes) {
    std::printf("  message box \"%s\": %s\n", Narrow(box.caption).c_str(), Narrow(box.text).c_str());
  }
  host.ClearLog();
  host.boxes.clear();
}
}  // namespace demo

int wmain(int argc, wchar_t** argv) {
  std::wstring dll = argc > 1 ? argv[1] : PluginPath();
  demo::Lifecycle(dll);
  demo::Settings(dll);
  demo::Restore(dll);
  return 0;
}
