// What one save costs, by the file it goes to: each key is one private-profile
// write, and the platform rewrites the whole file for each. Prints the time per
// save and its ratio to a save into a file that holds only the plug-in's section.
#include <windows.h>

#include <cstdio>

#include "ini_fixture.h"
#include "linked.h"
#include "state/save.h"

using namespace fixture;

namespace {

double MicrosecondsPerSave(const std::string& fileBytes, bool capture, int saves) {
  LinkedPlugin plugin;
  plugin.host.player.playlist = {L"a.mp3", L"b.mp3"};
  plugin.host.WriteFile(plugin.host.iniFile, fileBytes);
  ChooseSettingsFile();
  LoadSettings();
  SaveState(capture, false);  // the file is in the cache and in normal form
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < saves; ++i) SaveState(capture, false);
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart) / saves;
}

}  // namespace

int main() {
  const int saves = 200;
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"a file of the plug-in's section only", ""},
      {"player INI, ANSI, 100+ keys", Encode(RenderNormal(PlayerIni(false)), Encoding::Ansi)},
      {"player INI, UTF-16LE, 100+ keys", Encode(RenderNormal(PlayerIni(true)), Encoding::Utf16Le)},
  };
  double base = 0;
  std::printf("%-38s %12s %12s %8s\n", "settings file", "markers us", "capture us", "ratio");
  for (const auto& f : files) {
    double markers = MicrosecondsPerSave(f.bytes, false, saves);
    double capture = MicrosecondsPerSave(f.bytes, true, saves);
    if (base == 0) base = markers;
    std::printf("%-38s %12.1f %12.1f %8.2f\n", f.name, markers, capture, markers / base);
  }
  return 0;
}
