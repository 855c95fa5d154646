// The cost of the main-window hook on the player's busiest path: ordinary
// messages sent to the main window with the hook in front of the player's
// procedure and without it, in alternating rounds of one run.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "simhost.h"
#include "state/settings.h"

using namespace sim;

namespace {

const int ROUNDS = 9;
const int MESSAGES_PER_ROUND = 100000;

// What a player's main window sees most; none of them is one the hook acts on.
struct Ordinary {
  const char* name;
  UINT message;
};
const Ordinary ORDINARY[] = {
    {"WM_NULL", WM_NULL},           {"WM_MOUSEMOVE", WM_MOUSEMOVE}, {"WM_TIMER", WM_TIMER},
    {"WM_APP", WM_APP + 3},         {"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH},
    {"WM_USER get play state", WM_USER},  // a request the player answers and logs
    {"WM_COMMAND other", WM_COMMAND},       // a command id the player ignores
};

double NanosecondsPerMessage(HWND window, UINT message) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (message == WM_USER) {
    for (int i = 0; i < MESSAGES_PER_ROUND; ++i) SendMessageW(window, message, 0, code::GET_PLAY_STATE);
  } else if (message == WM_COMMAND) {
    for (int i = 0; i < MESSAGES_PER_ROUND; ++i) SendMessageW(window, message, 40999, 0);
  } else {
    for (int i = 0; i < MESSAGES_PER_ROUND; ++i) SendMessageW(window, message, WPARAM(i), MAKELPARAM(i & 0xFF, 7));
  }
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / MESSAGES_PER_ROUND;
}

// The least any subclass can do: forward. What the hook costs beyond it is its own.
WNDPROC forwardTo;
LRESULT CALLBACK ForwardOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(forwardTo, window, message, wParam, lParam);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Host host;
  if (!host.Load(argc > 1 ? argv[1] : PluginPath())) {
    std::printf("could not load the plug-in\n");
    return 1;
  }
  for (int i = 0; i < 20; ++i) host.player.playlist.push_back(L"C:\\music\\" + std::to_wstring(i) + L".mp3");
  WritePrivateProfileStringW(L"Corvane", L"options",
                             std::to_wstring(OPTIONS_DEFAULT & ~OPT_DELAY_AUTOPLAY | OPT_FORCE_FIRST_TRACK).c_str(),
                             host.iniFile.c_str());
  if (host.Init() != 0) {
    std::printf("initialisation failed\n");
    return 1;
  }
  host.Pump();
  HWND window = host.mainWindow;
  auto hook = GetWindowLongPtrW(window, GWLP_WNDPROC);
  auto player = GetClassLongPtrW(window, GCLP_WNDPROC);
  if (hook == LONG_PTR(player)) {
    std::printf("the hook is not installed\n");
    return 1;
  }

  std::printf("ordinary messages sent to the main window: median of %d alternating rounds of %d each\n", ROUNDS,
              MESSAGES_PER_ROUND);
  forwardTo = reinterpret_cast<WNDPROC>(player);
  std::printf("  %-24s %12s %12s %12s %9s %9s\n", "message", "player only", "forwarder", "hook", "hook/pl.",
              "hook/fwd.");
  const LONG_PTR procs[] = {LONG_PTR(player), LONG_PTR(ForwardOnly), hook};
  for (const Ordinary& o : ORDINARY) {
    std::vector<double> times[3];
    for (int round = 0; round < ROUNDS; ++round) {
      for (int p = 0; p < 3; ++p) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, procs[p]);
        host.log.clear();
        times[p].push_back(NanosecondsPerMessage(window, o.message));
      }
    }
    double a = Median(times[0]), f = Median(times[1]), b = Median(times[2]);
    std::printf("  %-24s %9.0f ns %9.0f ns %9.0f ns %9.3f %9.3f\n", o.name, a, f, b, b / a, b / f);
  }
  SetWindowLongPtrW(window, GWLP_WNDPROC, hook);
  host.log.clear();
  host.Exit();
  return 0;
}
