// One session of general-purpose plug-ins in the simulated player, as the
// runner for plug-in authors plays it and prints it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace runner {

// The ways a session can fail, as the runner's exit codes.
enum Outcome {
  DONE = 0,
  NO_SUCH_FILE = 1,
  BAD_COMMAND_LINE = 2,
  NOT_A_PLUGIN = 3,
  INIT_REFUSED = 4,
  NO_DISPLAY = 5,
  NO_PAGE = 6,
  CRASHED = 7,
  PAGE_NOT_MADE = 8,
};

// A player model the runner plays: its name and the version it answers.
struct PlayerModel {
  const char* name;
  DWORD version;
};
// The models known, the default first; null for a name not among them.
const PlayerModel* FindPlayerModel(const std::string& name);
std::string PlayerModelNames();  // "5.9|5.666"

// How the session ends, in the player's own order.
struct Ending {
  const char* name;   // "exit", "restart", "end-session"
  const char* title;  // what the player does, in words
};
const Ending* FindEnding(const std::string& name);  // the default for ""; null for one unknown
std::string EndingNames();

struct SessionRequest {
  std::vector<std::wstring> plugins;  // in load order
  const PlayerModel* model;
  const Ending* ending;
  bool expectPage;  // no page registered is a failure
  std::wstring arguments;  // the player's own command line after its program (files, switches)
};

// Runs the session and prints it; the first failure met decides the outcome,
// and its one-line reason goes to `reason`.
Outcome RunSession(const SessionRequest& request, std::string* reason);

}  // namespace runner
