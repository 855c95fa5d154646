// Any general-purpose plug-in in the simulated player: the player's loading, the
// plug-in's initialisation, configuration (which opens its Preferences page, if it
// has one), the close of the main window and the quit, with every request, service
// call and message box of each step, and the Preferences tree.
#include <cstdio>

#include "demo.h"

using namespace sim;

namespace {

std::string FileName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// The name a page record holds: UTF-16 (code 1332) or the ANSI code page (332).
std::string PageName(const PrefsPage& page) {
  const void* name = reinterpret_cast<const void* const*>(page.record)[3];
  if (!name) return std::string();
  if (page.wide) return Narrow(static_cast<const wchar_t*>(name));
  return static_cast<const char*>(name);
}

}  // namespace

bool demo::AnyPlugin(const std::wstring& dll) {
  Host host;
  std::printf("#### %s in the simulated player (version 0x%X)\n", FileName(dll).c_str(),
              unsigned(host.options.version));
  if (!host.Load(dll)) {
    for (const std::string& e : host.loadErrors) std::printf("  the player cannot use it: %s\n", e.c_str());
    return false;
  }
  std::printf("  the player lists the plug-in as \"%s\"\n",
              host.descriptor->description ? host.descriptor->description : "(no description)");

  int result = host.Init();
  host.Pump();
  std::printf("  initialisation returned %d%s\n", result, result ? " (the player unloads such a plug-in)" : "");
  std::printf("  now listed as \"%s\"\n", host.descriptor->description ? host.descriptor->description : "");
  demo::Show("initialisation", host);
  if (host.prefsPages.empty()) std::printf("  no Preferences page registered\n");
  for (const PrefsPage& page : host.prefsPages) {
    std::printf("  registered the Preferences page \"%s\" (tree item parameter %d)\n", PageName(page).c_str(),
                page.parameter);
  }
  if (result != 0) {
    host.Unload();
    return true;
  }

  host.Config();
  host.Pump();
  demo::Show("configuration", host);
  if (host.prefsDialog) {
    demo::PrintTree(host);
    demo::PrintPage(host);
    host.ClosePrefs();
    host.Pump();
    demo::Show("the user closes the Preferences", host);
  } else {
    std::printf("  configuration opened no Preferences dialog\n");
  }

  host.SendToMain(WM_CLOSE, 0, 0);
  host.Quit();
  host.Unload();
  demo::Show("close and quit", host);
  return true;
}
