// What the framework adds to opening the player's Preferences dialog: the
// dialog opened and closed with and without the plug-ins' framework in front, for
// trees of about 50, 500 and 5,000 items and 1 and 10 pages, in alternating
// rounds, each in a process of its own. The pages stand last under "General
// Preferences", before the player's other items, and the walk stops once it has
// found what it seeks; the rows "10*" place one page under "Plug-ins", after the
// 5,000 skins, so that the walk has to read the whole tree.
//
// The second table is the floor of such a whole reading: the opening without
// the framework, and the same opening followed by nothing but the messages of
// one reading of every item, side by side. Under Wine every message that names
// an item first looks the item up in a list of all items, from the first one
// inserted, so its cost grows with the tree: a whole reading costs what its
// messages cost, whatever reads them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "simhost.h"
#include "user_plugin.h"

using namespace sim;

namespace {

const int ROUNDS = 9;
const int PLUG_INS = 30;

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

struct Setup {
  int fillerItems;
  int pages;             // 0: no framework; 1: the real plug-in's page alone
  bool oneUnderPlugIns;  // the last page goes under "Plug-ins"
};

bool Prepare(Host& host, const Setup& setup) {
  host.prefsFillerItems = setup.fillerItems;
  if (setup.pages == 0) return true;
  // The real plug-in's page, and the others from the user plug-in.
  if (!host.Load(PluginPath()) || host.Init() != 0) return false;
  if (setup.pages == 1) return true;
  Plugin* user = host.LoadPlugin(BesideProgram(USER_PLUGIN_FILE));
  auto add = user ? reinterpret_cast<UserAddPlacedPageRoutine>(
                        GetProcAddress(user->module, USER_ADD_PLACED_PAGE_EXPORT))
                  : nullptr;
  if (!add) return false;
  for (int n = 1; n < setup.pages; ++n) {
    bool last = n == setup.pages - 1;
    int placement = last && setup.oneUnderPlugIns ? -PLUG_INS * 256 : -1;
    add(host.mainWindow, (L"Page " + std::to_wstring(n)).c_str(), placement, false);
  }
  return true;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Ways of reading every item of the tree in pre-order.
enum Reading {
  NEXT_ONLY,       // TVGN_CHILD and TVGN_NEXT of every item: the handles alone, no parameter read
  ONE_READ,        // one TVM_GETITEMW per item for its parameter and children, no text
  ONE_READ_TEXT,   // the same with its text
  OLD_WALK,        // the walk before: text, TVGN_CHILD of every item, TVGN_NEXT, TVGN_PARENT going up
};
const char* const READING_NAME[] = {"handles alone (child, next of every item)",
                                    "one read, next, child of parents: the walk", "the same, each read with its text",
                                    "the walk before (text, child of every item)"};

// Returns the number of items read.
int ReadTree(HWND tree, Reading how) {
  wchar_t text[96];
  HTREEITEM ancestors[64];
  int depth = 0, count = 0;
  HTREEITEM item = Next(tree, nullptr, TVGN_ROOT);
  while (item) {
    ++count;
    bool hasChildren = true;
    if (how != NEXT_ONLY) {
      TVITEMW read = {};
      read.mask = TVIF_PARAM | (how == OLD_WALK ? TVIF_STATE : TVIF_CHILDREN);
      read.hItem = item;
      if (how == ONE_READ_TEXT || how == OLD_WALK) {
        read.mask |= TVIF_TEXT;
        read.pszText = text;
        read.cchTextMax = 96;
      }
      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
      if (how != OLD_WALK) hasChildren = read.cChildren != 0;
    }
    // Without a read nothing tells whether an item has children: asked of every item.
    HTREEITEM child = hasChildren ? Next(tree, item, TVGN_CHILD) : nullptr;
    if (child && depth < 64) {
      ancestors[depth++] = item;
      item = child;
      continue;
    }
    item = Next(tree, item, TVGN_NEXT);
    while (!item && depth > 0) {
      HTREEITEM up = ancestors[--depth];
      if (how == OLD_WALK) Next(tree, up, TVGN_PARENT);
      item = Next(tree, up, TVGN_NEXT);
    }
  }
  return count;
}

// Milliseconds per opening of the Preferences dialog (created, its tree filled
// and walked, shown and closed), over `openings` openings; each followed by a
// reading of the whole tree when `reading` is at least 0.
double OpenPrefs(const Setup& setup, int openings, int reading = -1) {
  // No message boxes here: the simulator's watch for them would tax every message.
  HostOptions options;
  options.answerMessageBoxes = false;
  Host host(options);
  if (!Prepare(host, setup)) return -1;
  host.Pump();
  double start = Now();
  for (int i = 0; i < openings; ++i) {
    host.OpenPrefs();
    if (reading >= 0) ReadTree(host.PrefsTree(), Reading(reading));
    host.ClosePrefs();
  }
  double perOpening = (Now() - start) / openings;
  host.Exit();
  return perOpening;
}

// The same in a fresh process of this program: one run's heap and windows are
// not the next one's, which otherwise drift from round to round. The child
// answers in its exit code, in tenths of a microsecond.
double Measure(const Setup& setup, int openings, int reading = -1) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --measure " + std::to_wstring(setup.fillerItems) + L" " +
                         std::to_wstring(setup.pages) + L" " + std::to_wstring(int(setup.oneUnderPlugIns)) + L" " +
                         std::to_wstring(openings) + L" " + std::to_wstring(reading);
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return int(code) < 0 ? -1 : double(code) / 10000.0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// The opening without the framework, and the same opening followed by each
// reading of the whole tree, in alternating rounds.
void TimeReadings(int fillerItems) {
  const int openings = fillerItems > 1000 ? 6 : fillerItems > 100 ? 40 : 200;
  const Setup bare = {fillerItems, 0, false};
  const int items = fillerItems + 8;
  std::vector<double> without, read[OLD_WALK + 1];
  for (int r = 0; r < ROUNDS; ++r) {
    without.push_back(Measure(bare, openings));
    for (int how = NEXT_ONLY; how <= OLD_WALK; ++how) read[how].push_back(Measure(bare, openings, how));
  }
  const double a = Median(without);
  for (int how = NEXT_ONLY; how <= OLD_WALK; ++how) {
    const double b = Median(read[how]);
    std::printf("%7d  %-46s %12.3f %12.3f %7.2f %10.0f ns\n", items, READING_NAME[how], a, b, b / a,
                (b - a) * 1e6 / items);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 7 && std::wstring(argv[1]) == L"--measure") {
    Setup setup = {_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]) != 0};
    double ms = OpenPrefs(setup, _wtoi(argv[5]), _wtoi(argv[6]));
    return ms < 0 ? -1 : int(ms * 10000.0 + 0.5);
  }
  const int ITEMS[] = {42, 492, 4992};  // with the player's own eight items: 50, 500, 5,000
  struct Row {
    int pages;
    bool oneUnderPlugIns;
  } rows[] = {{1, false}, {10, false}, {10, true}};
  setvbuf(stdout, nullptr, _IONBF, 0);
  std::printf("Opening the Preferences dialog, median of %d alternating rounds, each in a process of its own "
              "(ms per opening)\n\n", ROUNDS);
  std::printf("%7s %6s %12s %12s %7s %12s %16s\n", "items", "pages", "without", "with", "ratio", "ratio (best)",
              "added per item");
  for (int s = 0; s < 3; ++s) {
    int filler = ITEMS[s];
    for (const Row& row : rows) {
      int items = filler + 8 + row.pages;
      int openings = filler > 1000 ? 6 : filler > 100 ? 40 : 200;
      std::vector<double> without, with;
      Setup bare = {filler, 0, false}, framed = {filler, row.pages, row.oneUnderPlugIns};
      // Which goes first alternates, so that a drift of the machine falls on both.
      for (int r = 0; r < ROUNDS; ++r) {
        if (r % 2) with.push_back(Measure(framed, openings));
        without.push_back(Measure(bare, openings));
        if (!(r % 2)) with.push_back(Measure(framed, openings));
      }
      double a = Median(without), b = Median(with);
      double perItemNs = (b - a) * 1e6 / double(items);
      std::printf("%7d %5d%s %12.3f %12.3f %7.2f %12.2f %13.0f ns\n", items, row.pages,
                  row.oneUnderPlugIns ? "*" : " ", a, b, b / a, Least(with) / Least(without), perItemNs);
    }
  }
  std::printf("\n* one page under \"Plug-ins\": the whole tree is read.\n");
  std::printf("\nThe floor of a whole reading: the opening without the framework, and the same opening followed\n"
              "by nothing but the messages of one reading of every item (median ms per opening)\n\n");
  std::printf("%7s  %-46s %12s %12s %7s %13s\n", "items", "reading", "without", "with reading", "ratio", "per item");
  for (int filler : ITEMS) TimeReadings(filler);
  return 0;
}
