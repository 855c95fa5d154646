// What the kept positions cost, with the plug-in's code linked: a look-up in a
// full table beside the least a message to the main window costs (a procedure
// that only forwards), one write of the whole store (which reads the file again
// first) beside one save of the settings into the player's INI file (as
// save_bench measures it), the same write when another player changed half of
// the file since (the merge), and the start's read of a full store beside its
// read of the settings.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ini_fixture.h"
#include "linked.h"
#include "state/kept.h"
#include "state/save.h"
#include "state/test_seams.h"

using namespace fixture;

namespace {

const int ROUNDS = 9;

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) * 1e9 / double(frequency.QuadPart);
}

// One measurement: `repeats` runs of the work, in nanoseconds each; its rounds
// alternate with every other measurement's, so that a slow moment of the
// machine weighs on all of them alike. `prepare`, when given, runs before each
// run of the work, outside the time.
struct Measure {
  const char* name;
  int repeats;
  std::function<void(int)> work;
  std::vector<double> rounds;
  std::function<void(int)> prepare;
  double Median() {
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
  }
};

void RunAlternating(std::vector<Measure>& measures) {
  for (int r = 0; r < ROUNDS; ++r) {
    for (Measure& m : measures) {
      double spent = 0;
      if (m.prepare) {
        for (int i = 0; i < m.repeats; ++i) {
          m.prepare(r * m.repeats + i);
          double start = Now();
          m.work(r * m.repeats + i);
          spent += Now() - start;
        }
      } else {
        double start = Now();
        for (int i = 0; i < m.repeats; ++i) m.work(r * m.repeats + i);
        spent = Now() - start;
      }
      m.rounds.push_back(spent / m.repeats);
    }
  }
}

WNDPROC forwardTo;
LRESULT CALLBACK ForwardOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(forwardTo, window, message, wParam, lParam);
}

// A path as a player's list holds them. `sameLength` pads the number so that
// every path of the table has one length, the look-up's worst case; otherwise
// the file names' lengths vary as in a folder of named files.
std::wstring PathOf(int i, bool sameLength) {
  std::wstring number = std::to_wstring(i);
  if (sameLength) {
    number.insert(0, 4 - number.size(), L'0');
  } else {
    number += std::wstring(size_t(i % 37), L'x');
  }
  return L"C:\\Users\\listener\\Music\\Audiobooks\\A long story, read aloud\\chapter " + number + L".mp3";
}

volatile int sink;
int failedWrites;
const int BOOK_MS = 40 * 60000;

// A line of the store's file as another player writes it.
std::string LineOf(int ms, const std::string& date, const std::wstring& path) {
  int size = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), int(path.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.c_str(), int(path.size()), &bytes[0], size, nullptr, nullptr);
  return std::to_string(ms) + "\t" + std::to_string(BOOK_MS) + "\t" + date + "\t" + bytes + "\r\n";
}

}  // namespace

int main() {
  LinkedPlugin plugin;
  sim::Host& host = plugin.host;
  host.player.playlist = {L"a.mp3", L"b.mp3"};
  host.WriteFile(host.iniFile, Encode(RenderNormal(PlayerIni(false)), Encoding::Ansi));
  ChooseSettingsFile();
  LoadSettings();

  HWND window = host.mainWindow;
  forwardTo = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(ForwardOnly)));
  std::vector<Measure> lookups;
  lookups.push_back({"floor: one message through a forwarding subclass", 20000,
                     [&](int i) { SendMessageW(window, WM_NULL, WPARAM(i), 0); }, {}});
  // Two tables would need two stores: one table of paths of one length holds the
  // worst case, and mixed lengths fill the second half of it.
  ResetKeptPositions();
  if (!LoadKeptPositions()) {
    std::printf("no store\n");
    return 1;
  }
  const int half = KEPT_FILES_MAX / 2;
  for (int i = 0; i < half; ++i) KeepPosition(PathOf(i, true).c_str(), 60000 + i, BOOK_MS);
  for (int i = half; i < KEPT_FILES_MAX; ++i) KeepPosition(PathOf(i, false).c_str(), 60000 + i, BOOK_MS);
  static const std::wstring newest = PathOf(KEPT_FILES_MAX - 1, false);
  static const std::wstring oldestOneLength = PathOf(0, true);
  static const std::wstring absentOneLength = PathOf(KEPT_FILES_MAX + 1, true);
  static const std::wstring absentMixed = PathOf(KEPT_FILES_MAX + 1, false);
  lookups.push_back({"the most recent file", 2000, [](int) { sink = FindKeptPosition(newest.c_str()); }, {}});
  lookups.push_back({"a file not kept, 250 mixed lengths before it", 2000,
                     [](int) { sink = FindKeptPosition(absentMixed.c_str()); }, {}});
  lookups.push_back({"the oldest file, 249 of its length before it", 2000,
                     [](int) { sink = FindKeptPosition(oldestOneLength.c_str()); }, {}});
  lookups.push_back({"a file not kept, 250 of its length (worst case)", 2000,
                     [](int) { sink = FindKeptPosition(absentOneLength.c_str()); }, {}});
  // Each write follows a change, as every write of the plug-in does.
  std::vector<Measure> writes;
  writes.push_back({"one settings save (player INI, ANSI, 100+ keys)", 10, [](int) { SaveState(true, false); }, {}});
  writes.push_back({"one write of the store, 500 lines, as it left them", 10,
                    [](int i) {
                      KeepPosition(PathOf(half + i % half, false).c_str(), 70000 + i, BOOK_MS);
                      if (!WriteKeptPositions()) ++failedWrites;
                    },
                    {}});
  // Before each of these writes another player has left 250 files of its own,
  // later than any of this one's, and its write holds them and this player's
  // 250 most recent: every line is looked up, and half of them come in.
  static const std::wstring storeFile = host.iniDirectory + L"\\corvane_positions.txt";
  static std::vector<std::string> otherWrites;
  static std::string header = "Corvane kept positions 2\r\n";
  writes.push_back({"a merge and write: 250 of the 500 lines another's", 10,
                    [](int i) {
                      KeepPosition(PathOf(half + i % half, false).c_str(), 80000 + i, BOOK_MS);
                      if (!WriteKeptPositions()) ++failedWrites;
                    },
                    {},
                    [&](int i) {
                      const std::string& theirs = otherWrites[size_t(i)];
                      // The file's first 250 lines as it holds them now: the most recent.
                      std::string bytes = host.ReadFile(storeFile);
                      size_t at = bytes.find('\n') + 1;
                      for (int k = 0; k < half && at < bytes.size(); ++k) at = bytes.find('\n', at) + 1;
                      host.WriteFile(storeFile, header + theirs + bytes.substr(header.size(), at - header.size()));
                    }});
  for (int r = 0; r < ROUNDS * 10; ++r) {
    std::string lines;
    for (int k = 0; k < half; ++k) {
      lines += LineOf(90000, "2999-01-01T00:00:00Z", PathOf(10000 + r * half + k, false));
    }
    otherWrites.push_back(lines);
  }
  RunAlternating(lookups);
  SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(forwardTo));
  RunAlternating(writes);

  // The player's start reads the store whole, each line looked up among those
  // before it: a folder of chapters, every path of one length, is its worst case.
  static std::string oneLengthStore, mixedStore;
  for (bool sameLength : {true, false}) {
    ResetKeptPositions();
    LoadKeptPositions();
    for (int i = 0; i < KEPT_FILES_MAX; ++i) KeepPosition(PathOf(i, sameLength).c_str(), 60000 + i, BOOK_MS);
    if (!WriteKeptPositions()) ++failedWrites;
    (sameLength ? oneLengthStore : mixedStore) = host.ReadFile(storeFile);
  }
  std::vector<Measure> reads;
  reads.push_back({"one read of the settings (player INI, 100+ keys)", 10, [](int) { LoadSettings(); }, {}});
  reads.push_back({"one read of a full store, 500 mixed lengths", 10,
                   [&](int) {
                     host.WriteFile(storeFile, mixedStore);
                     ResetKeptPositions();
                     LoadKeptPositions();
                   },
                   {}});
  reads.push_back({"one read of a full store, 500 of one length", 10,
                   [&](int) {
                     host.WriteFile(storeFile, oneLengthStore);
                     ResetKeptPositions();
                     LoadKeptPositions();
                   },
                   {}});
  RunAlternating(reads);

  std::printf("medians of %d alternating rounds\n", ROUNDS);
  std::printf("%-52s %12s %10s\n", "one look-up in a full table of 500 files", "ns", "x floor");
  const double floor = lookups[0].Median();
  for (Measure& m : lookups) std::printf("%-52s %12.0f %10.2f\n", m.name, m.Median(), m.Median() / floor);
  std::printf("\n%-52s %12s %10s\n", "one write", "us", "x save");
  const double save = writes[0].Median();
  for (Measure& m : writes) std::printf("%-52s %12.1f %10.2f\n", m.name, m.Median() / 1000, m.Median() / save);
  std::printf("\n%-52s %12s %10s\n", "at the player's start", "us", "x read");
  const double read = reads[0].Median();
  for (Measure& m : reads) std::printf("%-52s %12.1f %10.2f\n", m.name, m.Median() / 1000, m.Median() / read);
  if (failedWrites) std::printf("%d writes failed\n", failedWrites);
  RemoveKeptPositions();
  return 0;
}
