// The long-files scenario: a listener leaves an audiobook part-way, plays a
// lecture, and comes back to the book at the place kept for it, a little before.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "demo.h"

using namespace sim;
using demo::Clock;

namespace {

// "Remember the position in long files" alone: the listener starts every file.
const DWORD LONG_FILE_OPTIONS = 0x40000;
const wchar_t* const BOOKS[] = {L"C:\\Audiobooks\\The Long Road, part 1.mp3", L"C:\\Lectures\\Tides and Moons.mp3"};
const int BOOK_MS = 3 * 60 * 60000;  // three hours each

void Status(const char* when, Host& host) {
  const Player& p = host.player;
  std::printf("  %s: \"%s\" at %s, %s\n", when, Narrow(p.CurrentFile()).c_str(), Clock(p.timeMs).c_str(),
              PlayStateName(p.state));
}

// A double-click on the entry.
void Play(Host& host, int entry) {
  host.DoubleClick(entry);
  host.Pump();
}

// Forgets what initialisation asked, so that a step shows only its own requests.
void Forget(Host& host) {
  host.ClearLog();
  host.serviceCalls.clear();
  host.playbackEvents.clear();
}

// What the player told its main window during the step, as it told it.
void Told(Host& host) {
  std::printf("  what the player told its main window (the plug-in sees each):\n");
  for (const std::string& event : host.playbackEvents) std::printf("    %s\n", event.c_str());
  host.playbackEvents.clear();
}

// The fields of the kept positions' lines: the place, the length, when it was
// left and the path, separated by tabs; the header line has none.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t tab; fields.size() < 3 && (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
    fields.push_back(line.substr(at, tab - at));
  }
  fields.push_back(line.substr(at));
  return fields;
}

// Each line of a file, its line end left out.
void EachLine(const std::string& text, const std::function<void(const std::string&)>& take) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    take(line);
    at = end + 1;
  }
}

void KeptFile(Host& host) {
  std::wstring path = host.iniDirectory + L"\\corvane_positions.txt";
  std::string text = host.ReadFile(path);
  std::printf("  the kept positions, in %s (most recent first):\n", Narrow(path).c_str());
  EachLine(text, [](const std::string& line) {
    std::vector<std::string> f = Fields(line);
    if (f.size() == 4) {
      std::printf("    %s kept at %s of %s, left %s\n", f[3].c_str(), Clock(atoi(f[0].c_str())).c_str(),
                  Clock(atoi(f[1].c_str())).c_str(), f[2].c_str());
    }
  });
}

// The file as it stands `days` later: each place left that much longer ago.
std::string DaysEarlier(const std::string& text, int days) {
  std::string out;
  EachLine(text, [&](const std::string& line) {
    std::vector<std::string> f = Fields(line);
    SYSTEMTIME d = {};
    FILETIME t;
    if (f.size() == 4 && std::sscanf(f[2].c_str(), "%4hu-%2hu-%2huT%2hu:%2hu:%2huZ", &d.wYear, &d.wMonth, &d.wDay,
                                     &d.wHour, &d.wMinute, &d.wSecond) == 6 &&
        SystemTimeToFileTime(&d, &t)) {
      ULARGE_INTEGER ticks = {{t.dwLowDateTime, t.dwHighDateTime}};
      ticks.QuadPart -= ULONGLONG(days) * 24 * 3600 * 10000000;
      t = {ticks.LowPart, ticks.HighPart};
      FileTimeToSystemTime(&t, &d);
      char date[32];
      std::snprintf(date, sizeof date, "%04u-%02u-%02uT%02u:%02u:%02uZ", d.wYear, d.wMonth, d.wDay, d.wHour,
                    d.wMinute, d.wSecond);
      out += f[0] + "\t" + f[1] + "\t" + date + "\t" + f[3] + "\r\n";
    } else {
      out += line + "\r\n";
    }
  });
  return out;
}

}  // namespace

void demo::LongFiles(const std::wstring& dll) {
  std::string iniBytes, kept;
  std::printf("\n== \"Remember the position in long files\": an audiobook and a lecture, three hours each\n");
  {
    Host host(demo::DemoPlayer());
    for (const wchar_t* book : BOOKS) host.player.playlist.push_back(book);
    host.player.entryMs = BOOK_MS;
    WritePrivateProfileStringW(L"Corvane", L"options", std::to_wstring(LONG_FILE_OPTIONS).c_str(),
                               host.iniFile.c_str());
    if (!host.Load(dll)) return;
    host.Init();
    host.Pump();
    Forget(host);

    Play(host, 0);
    host.PlayFor(47 * 60000 + 12000);
    Status("the listener has heard the book up to", host);
    Forget(host);
    Play(host, 1);
    PrintStep("a double-click on the lecture leaves the book", host);
    Told(host);
    KeptFile(host);
    host.PlayFor(25 * 60000);
    Status("the lecture plays up to", host);
    Forget(host);
    host.Exit();
    PrintStep("the player closes in the middle of the lecture", host);
    KeptFile(host);
    iniBytes = host.ReadFile(host.iniFile);
    kept = host.ReadFile(host.iniDirectory + L"\\corvane_positions.txt");
  }
  {
    // Three days later: the same settings folder, the book alone in a new playlist.
    Host later(demo::DemoPlayer());
    later.WriteFile(later.iniFile, iniBytes);
    later.WriteFile(later.iniDirectory + L"\\corvane_positions.txt", DaysEarlier(kept, 3));
    later.player.playlist.push_back(BOOKS[0]);
    later.player.entryMs = BOOK_MS;
    std::printf("\n== three days later, another playlist: the book alone\n");
    if (!later.Load(dll)) return;
    later.Init();
    later.Pump();
    Forget(later);
    Play(later, 0);
    PrintStep("the listener starts the book from its beginning", later);
    Told(later);
    Status("the book plays from", later);
    std::printf("  that is the kept place, 47:12, less 20 seconds: the book was left three days ago\n");
    later.Exit();
  }
}
