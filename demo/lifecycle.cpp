// The lifecycle scenario: a player too old for the plug-in, then a full run in a
// current player (initialisation, the description the player lists,
// configuration, close and quit), the same with a language pack, and the
// uninstall question.
#include <cstdio>

#include "demo.h"

using namespace sim;

namespace {

// On failure it prints each load error and returns false; the callers then return before printing
// their heading, so a failed load shows only its errors.
bool LoadInto(Host& host, const std::wstring& dll) {
  if (host.Load(dll)) return true;
  for (const std::string& e : host.loadErrors) std::printf("load failed: %s\n", e.c_str());
  return false;
}

// Reads the descriptor afresh on each call, so the calls before and after Init in CurrentPlayer
// show whether initialisation changed the text.
void PrintDescription(const Host& host) {
  std::printf("  the player lists the plug-in as \"%s\"\n", host.descriptor->description);
}

void OldPlayer(const std::wstring& dll) {
  HostOptions options;
  // One below 0x5050, so just under the 5.5 that the heading names.
  options.version = 0x504F;
  Host host(options);
  if (!LoadInto(host, dll)) return;
  std::printf("\n#### A player older than 5.5 (version 0x504F)\n");
  int result = host.Init();
  host.Pump();
  std::printf("  initialisation returned %d (stopped early: the player frees the module)\n", result);
  PrintStep("initialisation", host);
}

void CurrentPlayer(const std::wstring& dll, const char* heading, const HostOptions& options) {
  Host host(options);
  if (!LoadInto(host, dll)) return;
  std::printf("\n#### %s\n", heading);
  std::printf("  loaded %s\n", Narrow(dll).c_str());
  PrintDescription(host);
  int result = host.Init();
  host.Pump();
  std::printf("  initialisation returned %d\n", result);
  PrintDescription(host);
  PrintStep("initialisation", host);
  host.Config();
  host.Pump();
  PrintStep("configuration", host);
  host.Exit();
  PrintStep("the user exits the player (close, then quit)", host);
}

void UninstallQuestion(const std::wstring& dll, const char* heading, const HostOptions& options, int answer) {
  Host host(options);
  // Written before the load so that the start already finds saved options. The player's own
  // section is there so that the final printout shows what became of it as well as of the
  // plug-in's section.
  host.WriteFile(host.iniFile, "[Winamp]\r\nskin=Base\r\n[Corvane]\r\noptions=2603\r\n");
  if (!LoadInto(host, dll)) return;
  std::printf("\n#### %s\n", heading);
  host.Init();
  host.Pump();
  // Drops what the start recorded, leaving the step below to report the uninstall alone.
  host.ClearLog();
  host.serviceCalls.clear();
  // Set before the call, because the question is put and answered inside Uninstall.
  host.boxAnswer = answer;
  host.Uninstall(host.mainWindow);
  PrintStep("uninstall", host);
  std::printf("  the player's INI file afterwards:\n");
  std::string text = host.ReadFile(host.iniFile);
  std::printf("      | ");
  // Carriage returns are dropped and each line feed opens a new prefixed line, so "a\r\nb" prints
  // as two rows; a file ending in a line break leaves a last empty row.
  for (char c : text) {
    if (c == '\n') std::printf("\n      | ");
    else if (c != '\r') std::putchar(c);
  }
  std::printf("\n");
}

}  // namespace

void demo::Lifecycle(const std::wstring& dll) {
  OldPlayer(dll);
  CurrentPlayer(dll, "The 5.9 player (version 0x5092), the plug-in's own texts", DemoPlayer());
  HostOptions pack = DemoPlayer();
  // Keyed by string id: 33 is the uninstall question, which the run answered No uses, and 34 the
  // plug-in's name with a %s for its version.
  pack.languagePack = {{34, L"Corvane (deutsche Fassung) v%s"},
                       {33, L"Sollen auch die gespeicherten Einstellungen dieses Plug-ins entfernt werden?"}};
  CurrentPlayer(dll, "A current player with a language pack", pack);
  UninstallQuestion(dll, "Uninstall, answered Yes", DemoPlayer(), IDYES);
  UninstallQuestion(dll, "Uninstall with the language pack, answered No", pack, IDNO);
}
