// One run of the player with the real plug-in, from the settings a previous run
// left to the quit and the unload. Beneath the hook, in front of the player's own
// procedure, a watcher notes each close-type message as the player receives it:
// how many requests the player had answered by then, and what the settings file
// held at that moment.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_tap.h"
#include "simhost.h"

namespace run {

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

}  // namespace run
