// What one tick of the periodic save costs with "Resume after a crash": off, on
// with the player paused (the record unchanged, so not written), and on while it
// plays (the record written every tick). Prints the time per tick and its ratio
// to a tick with the option off, for two settings files. A second table puts a
// long file's follow beside it: the periodic save's tick (the live record off)
// with one tick of the follow's own timer after it, while a long file plays two
// seconds a tick, so that every thirtieth writes the kept positions (once a
// minute of play), for an empty and a full store.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ini_fixture.h"
#include "linked.h"
#include "state/kept.h"
#include "state/long_files.h"
#include "state/resume.h"
#include "state/save.h"
#include "state/test_seams.h"

using namespace fixture;

namespace {

enum class Mode { Off, OnPaused, OnPlaying };

double MicrosecondsPerTick(const std::string& fileBytes, Mode mode, int ticks) {
  LinkedPlugin plugin;
  sim::Player& player = plugin.host.player;
  player.playlist = {L"a.mp3", L"b.mp3"};
  player.state = mode == Mode::OnPaused ? 3 : 1;
  player.timeMs = 1000;
  plugin.host.WriteFile(plugin.host.iniFile, fileBytes);
  ChooseSettingsFile();
  LoadSettings();
  if (mode != Mode::Off) Settings().OptionFlags |= OPT_RESUME_AFTER_CRASH;
  else Settings().OptionFlags &= ~DWORD(OPT_RESUME_AFTER_CRASH);
  OnSaveTimer(nullptr, 0, 0, 0);  // the file is in the cache and in normal form
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < ticks; ++i) {
    if (mode != Mode::OnPaused) player.Advance(1000);
    OnSaveTimer(nullptr, 0, 0, 0);
  }
  QueryPerformanceCounter(&end);
  ClearLiveRecord();
  return double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart) / ticks;
}

// Microseconds per tick of the periodic save (the live record off) while a long
// file plays, with the follow's tick after each (`follow`) or without it; with
// `save` false, the follow's tick alone.
// `keptMs` is the place the store's file holds for the file afterwards (-1: none).
double MicrosecondsWithFollow(const std::string& fileBytes, int storeLines, bool save, bool follow, int ticks,
                              int& keptMs) {
  LinkedPlugin plugin;
  sim::Player& player = plugin.host.player;
  player.playlist = {L"C:\\books\\a.mp3", L"C:\\books\\b.mp3"};
  player.entryMs = 10 * 3600 * 1000;
  player.state = 1;
  player.timeMs = 0;
  plugin.host.WriteFile(plugin.host.iniFile, fileBytes);
  std::string store = "Corvane kept positions 1\r\n";
  for (int i = 0; i < storeLines; ++i) {
    store += std::to_string(600000 + i) + "\tC:\\books\\a long folder name\\chapter " + std::to_string(i) + ".mp3\r\n";
  }
  plugin.host.WriteFile(plugin.host.iniDirectory + L"\\corvane_positions.txt", store);
  ResetRun();
  ResetKeptPositions();
  ResetLongFiles();
  // Only the ticks the benchmark makes.
  SetLongFileTickPeriod(USER_TIMER_MAXIMUM);
  ChooseSettingsFile();
  LoadSettings();
  Settings().OptionFlags &= ~DWORD(OPT_RESUME_AFTER_CRASH);
  Settings().OptionFlags |= OPT_REMEMBER_LONG_FILES;
  LoadLongFiles();
  NoteFileStarted(player.playlist[0].c_str());
  OnSaveTimer(nullptr, 0, 0, 0);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < ticks; ++i) {
    player.Advance(2000);
    if (save) OnSaveTimer(nullptr, 0, 0, 0);
    if (follow) OnLongFileTick(nullptr, 0, 0, 0);
  }
  QueryPerformanceCounter(&end);
  QuitLongFiles();
  ResetLongFiles();
  // What a start of the next run would read: the writes really reached the file.
  ResetKeptPositions();
  LoadKeptPositions();
  keptMs = FindKeptPosition(player.playlist[0].c_str());
  ResetKeptPositions();
  return double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart) / ticks;
}

}  // namespace

int main() {
  const int ticks = 200;
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"a file of the plug-in's section only", ""},
      {"player INI, ANSI, 100+ keys", Encode(RenderNormal(PlayerIni(false)), Encoding::Ansi)},
  };
  std::printf("%-38s %10s %10s %10s %8s %8s\n", "settings file", "off us", "paused us", "playing us", "paused",
              "playing");
  for (const auto& f : files) {
    double off = MicrosecondsPerTick(f.bytes, Mode::Off, ticks);
    double paused = MicrosecondsPerTick(f.bytes, Mode::OnPaused, ticks);
    double playing = MicrosecondsPerTick(f.bytes, Mode::OnPlaying, ticks);
    std::printf("%-38s %10.1f %10.1f %10.1f %8.2f %8.2f\n", f.name, off, paused, playing, paused / off,
                playing / off);
  }
  // Thirty follow ticks make one minute of play and one write: 600 ticks, twenty writes.
  const int followTicks = 600;
  // The machine's noise is large beside the follow's cost: the best of five runs of each.
  const int runs = 5;
  // "follow" is the ratio as measured; "added" the follow's tick alone over the
  // save's, which the noise of a shared machine disturbs less.
  std::printf("\n%-44s %12s %12s %8s %10s %8s %10s\n", "settings file, lines in the store", "no follow us",
              "follow us", "follow", "alone us", "added", "kept ms");
  for (const auto& f : files) {
    for (int lines : {0, KEPT_FILES_MAX}) {
      double without = 1e30, with = 1e30, alone = 1e30;
      int kept = -1, ignored = -1;
      for (int run = 0; run < runs; ++run) {
        without = std::min(without, MicrosecondsWithFollow(f.bytes, lines, true, false, followTicks, ignored));
        with = std::min(with, MicrosecondsWithFollow(f.bytes, lines, true, true, followTicks, kept));
        alone = std::min(alone, MicrosecondsWithFollow(f.bytes, lines, false, true, followTicks, ignored));
      }
      char name[80];
      std::snprintf(name, sizeof name, "%s, %d", f.name, lines);
      std::printf("%-44s %12.1f %12.1f %8.2f %10.1f %8.3f %10d\n", name, without, with, with / without, alone,
                  alone / without, kept);
    }
  }
  return 0;
}
