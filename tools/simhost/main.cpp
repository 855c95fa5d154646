// Any general-purpose plug-in in the simulated player: the player's loading, the
// plug-in's initialisation, configuration (which opens its Preferences page, if it
// has one), the close of the main window and the quit, with every request, service
// call and message box of each step, and the Preferences tree.
#include <cstdio>

#include "report.h"
#include "simhost.h"

using namespace sim;

namespace {

std::string FileName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// The name a page record holds: UTF-16 (code ADD_PAGE) or the ANSI code page
// (ADD_PAGE_NARROW).
std::string PageName(const PrefsPage& page) {
  const void* name = reinterpret_cast<const void* const*>(page.record)[3];
  if (!name) return std::string();
  if (page.wide) return Narrow(static_cast<const wchar_t*>(name));
  return static_cast<const char*>(name);
}

bool RunSession(const std::wstring& dll) {
  HostOptions options;
  options.version = PLAYER_5_9;
  Host host(options);
  std::printf("#### %s in the simulated %s\n", FileName(dll).c_str(), PlayerName(host.options.version).c_str());
  if (!host.Load(dll)) {
    for (const std::string& e : host.loadErrors) std::printf("  the player cannot use it: %s\n", e.c_str());
    return false;
  }
  std::printf("  the player lists the plug-in as \"%s\"\n",
              host.descriptor->description ? host.descriptor->description : "(no description)");

  int result = host.Init();
  host.Pump();
  std::printf("  initialisation returned %d%s\n", result, result ? " (the player frees such a plug-in at once)" : "");
  if (host.descriptor) {
    std::printf("  now listed as \"%s\"\n", host.descriptor->description ? host.descriptor->description : "");
  }
  PrintStep("initialisation", host);
  if (host.prefsPages.empty()) std::printf("  no Preferences page registered\n");
  for (const PrefsPage& page : host.prefsPages) {
    std::printf("  registered the Preferences page \"%s\" (tree item parameter %d)\n", PageName(page).c_str(),
                page.parameter);
  }
  if (result != 0) return true;

  host.Config();
  host.Pump();
  PrintStep("configuration", host);
  if (host.prefsDialog) {
    PrintPrefsTree(host);
    PrintPrefsPage(host);
    host.ClosePrefs();
    host.Pump();
    PrintStep("the user closes the Preferences", host);
  } else {
    std::printf("  configuration opened no Preferences dialog\n");
  }

  host.Exit();
  PrintStep("the user exits the player (close, then quit)", host);
  return true;
}

}  // namespace

// simhost.exe plug-in.dll: one session of any general-purpose plug-in. Ends with
// 1 when the player cannot use the DLL, 2 when none is named.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::printf("usage: simhost.exe plug-in.dll\n");
    return 2;
  }
  return RunSession(argv[1]) ? 0 : 1;
}
