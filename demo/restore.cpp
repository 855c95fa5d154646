/*
 * Runs the plug-in through three sessions in simulated players and prints what it asked for and
 * where the player ended up. Each session has its own block, so one Host is gone before the next
 * is made, and the settings reach the second session only as the INI bytes kept in a string.
 * Within a session the order matters: the INI and playlist are prepared first, then Start loads
 * and initialises the plug-in, and Stop closes the player. A failed load ends the whole scenario.
 */
#include <cstdio>
#include <string>

#include "demo.h"

using namespace sim;
using demo::Clock;
using demo::FillPlaylist;
using sim::PlayStateName;

// The restore scenario: a start that plays, a close mid-entry, a start that
// restores; then a start that fills the playlist from the media library.
namespace {

// Bit 0x4 is not in 0xA2B, so the sum is 0xA2F, written to the INI as decimal 2607.
const DWORD USER_OPTIONS = 0xA2B | 0x4;  // the defaults plus "restore the paused state"
// Together 0x4001, written as decimal 16385.
const DWORD LOAD_OPTIONS = 0x1 | 0x4000;  // autoplay, load on start

// Positions count from zero in the player and from one in the text: position 3 prints as entry 4.
void Status(const char* when, Host& host) {
  const Player& p = host.player;
  const char* state = PlayStateName(p.state);
  std::printf("  player %s: entry %d of %d \"%s\" at %s, %s, volume %d\n", when, p.position + 1,
              int(p.playlist.size()), Narrow(p.CurrentFile()).c_str(), Clock(p.timeMs).c_str(), state, p.volume);
}

// Reads the keys back from the file, so it shows what has been written by the time of the call;
// hence it follows Stop.
void SavedKeys(Host& host) {
  const wchar_t* keys[] = {L"options", L"time_pos", L"track", L"length"};
  std::printf("  saved in %s:", Narrow(host.iniFile).c_str());
  for (const wchar_t* key : keys) {
    std::printf(" %s=%s", Narrow(key).c_str(), Narrow(host.ReadIni(host.iniFile, L"Corvane", key)).c_str());
  }
  std::printf("\n");
}

// The pump after Init delivers what initialisation left queued, so callers can print the outcome
// straight away. On false the load errors are already printed and Init has not run.
bool Start(Host& host, const std::wstring& dll) {
  if (!host.Load(dll)) {
    for (auto& e : host.loadErrors) std::printf("load failed: %s\n", e.c_str());
    return false;
  }
  host.Init();
  host.Pump();
  return true;
}

void Stop(Host& host) { host.Exit(); }

}  // namespace

void demo::Restore(const std::wstring& dll) {
  std::string iniBytes;
  {
    Host host(demo::DemoPlayer());
    FillPlaylist(host);
    WritePrivateProfileStringW(L"Corvane", L"options", std::to_wstring(USER_OPTIONS).c_str(), host.iniFile.c_str());
    std::printf("\n== first start: a player with %d entries, stopped\n", int(host.player.playlist.size()));
    if (!Start(host, dll)) return;
    PrintStep("first start (delayed autoplay)", host);
    Status("after the first start", host);

    // The user picks the fourth entry, listens for a while and pauses.
    host.SendToMain(WM_USER, 3, sim::code::SET_LIST_POSITION);
    host.SendToMain(WM_COMMAND, sim::command::PLAY, 0);
    // 95000 ms is 1:35 as Clock writes it.
    host.player.Advance(95000);
    host.SendToMain(WM_COMMAND, sim::command::PAUSE, 0);
    // Drops the requests logged up to here, so that the step printed after Stop is about the close
    // alone.
    host.ClearLog();
    Status("when the user closes it", host);
    Stop(host);
    PrintStep("close mid-entry and quit", host);
    SavedKeys(host);
    // Taken after the close, to include what it wrote, and before this Host goes out of scope.
    iniBytes = host.ReadFile(host.iniFile);
  }
  {
    Host host(demo::DemoPlayer());
    // Must come before Start, so that the plug-in finds the first session's settings when it
    // initialises.
    host.WriteFile(host.iniFile, iniBytes);
    FillPlaylist(host);
    // The player reopens its own playlist where it was, stopped.
    host.player.position = 3;
    std::printf("\n== second start: the player reopens its playlist at entry 4, stopped\n");
    if (!Start(host, dll)) return;
    PrintStep("second start (restore)", host);
    Status("after the second start", host);
    Stop(host);
  }
  {
    Host host(demo::DemoPlayer());
    struct { const wchar_t* file; int length; const wchar_t* title; } tracks[] = {
        {L"C:\\Music\\Ambient\\Drift.mp3", 412, L"Drift"}, {L"C:\\Music\\Ambient\\Tide.mp3", 388, L"Tide"},
        {L"C:\\Music\\Ambient\\Fog.ogg", 540, L"Fog"}};
    // The library's results are supplied by hand before the plug-in asks for them.
    for (const auto& track : tracks) {
      MediaLibrary::Item item;
      item.file = track.file;
      item.length = track.length;
      item.artist = L"Ambient";
      item.title = track.title;
      host.library.results.push_back(item);
    }
    // Six entries are there beforehand, so the count in the last status tells whether the three
    // results replaced them (3) or joined them (9).
    FillPlaylist(host);
    WritePrivateProfileStringW(L"Corvane", L"options", std::to_wstring(LOAD_OPTIONS).c_str(), host.iniFile.c_str());
    WritePrivateProfileStringW(L"Corvane", L"file_load", L"?genre = \"ambient\"", host.iniFile.c_str());
    WritePrivateProfileStringW(L"Corvane", L"use_atf", L"1", host.iniFile.c_str());
    std::printf("\n== a start that loads the media library's query \"genre = \\\"ambient\\\"\"\n");
    if (!Start(host, dll)) return;
    PrintStep("start with load on start", host);
    // The length is optional; an entry added without one prints as -1 s.
    for (const EnqueuedEntry& e : host.enqueued) {
      std::printf("  added \"%s\" titled \"%s\", %d s\n", Narrow(e.file).c_str(), Narrow(e.title).c_str(),
                  e.length.value_or(-1));
    }
    Status("after the start", host);
    Stop(host);
  }
}
