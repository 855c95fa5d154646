// What one tick of the periodic save costs with "Resume after a crash": off, on
// with the player paused (the record unchanged, so not written), and on while it
// plays (the record written every tick). Prints the time per tick and its ratio
// to a tick with the option off, for two settings files.
#include <windows.h>

#include <cstdio>

#include "ini_fixture.h"
#include "linked.h"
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
  return 0;
}
