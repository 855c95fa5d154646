// simhost.exe: general-purpose plug-ins in the simulated player, for their
// authors. The command line and the exit codes; the session is session.cpp's.
#include <cstdio>
#include <string>

#include "session.h"
#include "simhost.h"

using namespace runner;

namespace {

// Both lists come from the session's tables, so a model or ending added there shows up here by
// itself.
void PrintUsageLine(FILE* out) {
  std::fprintf(out, "usage: simhost.exe [--player %s] [--end %s] [--expect-page] a.dll [b.dll ...]\n",
               PlayerModelNames().c_str(), EndingNames().c_str());
}

void PrintUsage(FILE* out) {
  PrintUsageLine(out);
  std::fprintf(out,
               "\n"
               "Loads the plug-ins into one simulated player in the order given, each as the player\n"
               "does (the module, its descriptor, its initialisation); shows the shared Preferences\n"
               "dialog with every registered page and its tabs; runs each plug-in's configuration;\n"
               "then the session's end in the player's order (by default its exit: WM_CLOSE to the\n"
               "main window, the window destroyed, and each plug-in's quit in reverse load order).\n"
               "Prints every request to the player by name,\n"
               "the calls of its services, the message boxes, and every call the preferences-page\n"
               "framework makes into the plug-ins' callbacks.\n"
               "\n"
               "  --player MODEL   the player played: %s (default %s)\n"
               "  --end ENDING     how the session ends: exit (the user's, the default), restart (the\n"
               "                   player's own request, no WM_CLOSE) or end-session (Windows logs off:\n"
               "                   the quits with the main window alive)\n"
               "  --expect-page    fail when no plug-in registers a Preferences page\n"
               "  --command-line TEXT  the player's own arguments, as the plug-ins read them: files\n"
               "                   named there are its list, played after every initialisation\n"
               "  --help           this text\n"
               "\n"
               "Exit codes: 0 done; 1 no such file; 2 a bad command line; 3 not a plug-in (it does not\n"
               "load, or has no winampGetGeneralPurposePlugin export, or a bad descriptor); 4 a\n"
               "plug-in's initialisation refused; 5 no display to create the player's windows on;\n"
               "6 no page registered, with --expect-page; 7 a plug-in crashed (the plug-in, the step and\n"
               "the fault on one line); 8 a page's dialog template is not in its module. The first\n"
               "failure decides the code. A file named twice, however spelled, is a bad command line.\n",
               PlayerModelNames().c_str(),
               FindPlayerModel(std::string())->name);
}

// Returns the exit code, so that a caller can refuse and leave wmain in one statement.
int Refuse(const std::string& reason) {
  std::fprintf(stderr, "simhost.exe: %s (simhost.exe --help tells how to call it)\n", reason.c_str());
  return BAD_COMMAND_LINE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SessionRequest request = {{}, FindPlayerModel(std::string()), FindEnding(std::string()), false, {}};
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
      PrintUsage(stdout);
      return DONE;
    }
    if (arg == L"--expect-page") {
      request.expectPage = true;
    } else if (arg == L"--player") {
      if (i + 1 >= argc) return Refuse("--player needs a model: " + PlayerModelNames());
      std::string name = sim::Narrow(argv[++i]);
      request.model = FindPlayerModel(name);
      if (!request.model) return Refuse("no player model \"" + name + "\"; there are " + PlayerModelNames());
    } else if (arg == L"--command-line") {
      if (i + 1 >= argc) return Refuse("--command-line needs the player's arguments");
      request.arguments = argv[++i];
    } else if (arg == L"--end") {
      if (i + 1 >= argc) return Refuse("--end needs one of " + EndingNames());
      std::string name = sim::Narrow(argv[++i]);
      request.ending = FindEnding(name);
      if (!request.ending) return Refuse("no ending \"" + name + "\"; there are " + EndingNames());
    } else if (arg.size() > 1 && arg[0] == L'-' && arg[1] == L'-') {
      return Refuse("no option " + sim::Narrow(arg));
    } else {
      request.plugins.push_back(arg);
    }
  }
  if (request.plugins.empty()) {
    PrintUsageLine(stderr);
    return BAD_COMMAND_LINE;
  }
  std::string reason;
  Outcome outcome = RunSession(request, &reason);
  std::fflush(stdout);
  if (outcome != DONE) std::fprintf(stderr, "simhost.exe: %s\n", reason.c_str());
  return outcome;
}
