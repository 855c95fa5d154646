// What the framework adds to opening the player's Preferences dialog: the
// dialog opened and closed with and without the plug-ins' framework in front, for
// trees of about 50, 500 and 5,000 items and 1 and 10 pages, in alternating
// rounds of one run. The walk reads every item once and looks its text up among
// the pages' names, so its cost should grow with the items and hardly with the
// pages: the last two columns show the cost added per item and per item x page.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "simhost.h"
#include "user_plugin.h"

using namespace sim;

namespace {

const int ROUNDS = 9;

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Milliseconds per opening of the Preferences dialog (created, its tree filled
// and walked, shown and closed), over `openings` openings.
double OpenPrefs(int fillerItems, int pages, int openings) {
  // No message boxes here: the simulator's watch for them would tax every message.
  HostOptions options;
  options.answerMessageBoxes = false;
  Host host(options);
  host.prefsFillerItems = fillerItems;
  if (pages > 0) {
    // The real plug-in's page, and the others from the user plug-in.
    if (!host.Load(PluginPath()) || host.Init() != 0) return -1;
    if (pages > 1) {
      Plugin* user = host.LoadPlugin(BesideProgram(USER_PLUGIN_FILE));
      auto add = user ? reinterpret_cast<UserAddPlacedPageRoutine>(GetProcAddress(user->module, USER_ADD_PLACED_PAGE_EXPORT))
                      : nullptr;
      if (!add) return -1;
      for (int n = 1; n < pages; ++n) add(host.mainWindow, (L"Page " + std::to_wstring(n)).c_str(), -1, false);
    }
  }
  host.Pump();
  double start = Now();
  for (int i = 0; i < openings; ++i) {
    host.OpenPrefs();
    host.ClosePrefs();
  }
  double perOpening = (Now() - start) / openings;
  host.Exit();
  return perOpening;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain() {
  const int ITEMS[] = {42, 492, 4992};  // with the player's own eight items: 50, 500, 5,000
  const int PAGES[] = {1, 10};
  setvbuf(stdout, nullptr, _IONBF, 0);
  std::printf("Opening the Preferences dialog, median of %d alternating rounds (ms per opening)\n\n", ROUNDS);
  std::printf("%7s %6s %12s %12s %7s %16s %20s\n", "items", "pages", "without", "with", "ratio", "added per item",
              "added per item*page");
  for (int filler : ITEMS) {
    for (int pages : PAGES) {
      int items = filler + 8 + pages;
      int openings = filler > 1000 ? 6 : filler > 100 ? 40 : 200;
      std::vector<double> without, with;
      // Which goes first alternates, so that a drift of the machine falls on both.
      for (int r = 0; r < ROUNDS; ++r) {
        if (r % 2) with.push_back(OpenPrefs(filler, pages, openings));
        without.push_back(OpenPrefs(filler, 0, openings));
        if (!(r % 2)) with.push_back(OpenPrefs(filler, pages, openings));
      }
      double a = Median(without), b = Median(with);
      double perItemNs = (b - a) * 1e6 / double(items);
      std::printf("%7d %6d %12.3f %12.3f %7.2f %13.0f ns %17.0f ns\n", items, pages, a, b, b / a, perItemNs,
                  perItemNs / pages);
    }
  }
  return 0;
}
