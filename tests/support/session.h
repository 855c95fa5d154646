// A session of the real plug-in in the simulated player, the one fixture of the
// tests that load gen_corvane.dll: its settings written to the player's INI
// file (or another settings file) before the start, as a previous run would
// have left them; the one way to load and start it; and a whole run of the
// player with it (PlayerRun), from the settings a previous run left to the quit
// and the unload. Beneath the hook, in front of the player's own procedure, a
// run's watcher notes each close-type message as the player receives it: how
// many requests the player had answered by then, and what the settings file
// held at that moment.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_tap.h"
#include "simhost.h"

namespace session {

struct Saved {
  DWORD options;
  int time_pos;
  int track;
  int length;
};

inline void SetNumber(const std::wstring& file, const wchar_t* key, long value) {
  WritePrivateProfileStringW(L"Corvane", key, std::to_wstring(value).c_str(), file.c_str());
}
inline void SetNumber(sim::Host& host, const wchar_t* key, long value) { SetNumber(host.iniFile, key, value); }

inline void SetText(const std::wstring& file, const wchar_t* key, const wchar_t* text) {
  WritePrivateProfileStringW(L"Corvane", key, text, file.c_str());
}
inline void SetText(sim::Host& host, const wchar_t* key, const wchar_t* text) { SetText(host.iniFile, key, text); }

inline void WriteSaved(sim::Host& host, const Saved& saved, int wmaHack = 0) {
  SetNumber(host, L"options", long(saved.options));
  SetNumber(host, L"time_pos", saved.time_pos);
  SetNumber(host, L"track", saved.track);
  SetNumber(host, L"length", saved.length);
  SetNumber(host, L"wma_hack", wmaHack);
}

inline void FillPlaylist(sim::Host& host, int entries, const wchar_t* extension = L".mp3") {
  for (int i = 0; i < entries; ++i) {
    host.player.playlist.push_back(L"C:\\music\\" + std::to_wstring(i) + extension);
  }
}

// Loads a fresh copy of gen_corvane.dll into the player: the DLL beside the
// test program, whose module state starts clean when the previous copy was
// unloaded. Every test starts the plug-in through these two.
inline ::testing::AssertionResult Load(sim::Host& host) {
  if (host.Load(sim::PluginPath())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (host.loadErrors.empty() ? "load failed" : host.loadErrors[0]);
}

// Loads a fresh copy and initialises it, as the player starts a plug-in.
inline ::testing::AssertionResult Start(sim::Host& host) {
  ::testing::AssertionResult loaded = Load(host);
  if (!loaded) return loaded;
  int result = host.Init();
  if (result != 0) return ::testing::AssertionFailure() << "init returned " << result;
  return ::testing::AssertionSuccess();
}

// Starts the plug-in and runs what it posted, as the player's loop goes on after the start.
inline ::testing::AssertionResult StartAndPump(sim::Host& host) {
  ::testing::AssertionResult started = Start(host);
  host.Pump();
  return started;
}

// The listener's double-click on an entry, and the player's answer to it.
inline void Play(sim::Host& host, int index) {
  host.DoubleClick(index);
  host.Pump();
}

inline int StartupCode(const sim::Host& host) {
  auto found = host.registeredNames.find("corvane");
  return found == host.registeredNames.end() ? -1 : found->second;
}

inline WNDPROC ProcOf(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)); }
inline WNDPROC ClassProcOf(HWND window) {
  return reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
}


// --- A whole run of the player ----------------------------------------------

enum class FileKind { PlayerIni, PrivateFile };
const char* KindName(FileKind kind);

// What the player's procedure saw of one close-type message.
struct Arrival {
  std::string name;  // "close", "end session", "restart" or "restart in safe mode"
  size_t requestsBefore;
  std::vector<std::wstring> section;
};

// The player's INI holds this before every run, whichever file the settings use.
extern const char* const PLAYER_INI;

class PlayerRun {
 public:
  // Watches the main window from here on; the plug-in's hook goes on top at Init.
  explicit PlayerRun(FileKind kind = FileKind::PlayerIni);
  ~PlayerRun();
  PlayerRun(const PlayerRun&) = delete;
  PlayerRun& operator=(const PlayerRun&) = delete;

  sim::Host host;
  fixture::TimerWatch watch;
  const FileKind kind;
  std::vector<Arrival> arrivals;

  // corvane.ini in the player's INI folder, or the player's own INI.
  std::wstring SettingsFile() const;
  void Set(const wchar_t* key, long value);
  std::vector<std::wstring> Section() const;  // [Corvane] of SettingsFile, "key=value" in file order

  // Loads a fresh copy of the DLL and initialises it.
  ::testing::AssertionResult Start();
  // The player's normal exit (WM_CLOSE, the windows destroyed, then the quit),
  // unless the session ended already; then the module is freed. A timer still
  // running after the quit is a fault it reports; the module must really be
  // gone, or the next run would inherit its state.
  void End();
  // The player's process ending with no close-type message and no quit (a crash,
  // a power cut, a killed process): its timers and windows go with it, so nothing
  // of the plug-in runs again, and the module is gone. The settings file keeps
  // what the last write left. Only a timer that has ticked is known to be the
  // plug-in's: crash a run with a periodic save after its first tick.
  void Crash();

 private:
  bool ended_ = false;
  static LRESULT CALLBACK PlayerSide(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  WNDPROC playerProc_;
};

// Stands for the first message of a sequence of close-type messages.
struct Message {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
extern const Message CLOSE;
extern const Message RESTART;
extern const Message SAFE_MODE_RESTART;
extern const Message SESSION_ENDING;
extern const Message SESSION_NOT_ENDING;

}  // namespace session
