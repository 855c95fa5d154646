#include "session.h"

#include <cstdio>

#include "callbacks.h"
#include "crash.h"
#include "files.h"
#include "prefs/prefs.h"
#include "report.h"
#include "simhost.h"

namespace runner {
namespace {

// The first row is the default. FindPlayerModel hands out pointers into this table, which stay
// valid for the whole run.
const PlayerModel models[] = {
    {"5.9", sim::PLAYER_5_9},
    {"5.666", sim::PLAYER_5_666},
};

// The first row is the default. Session::End picks the host's call by these names, and one it does
// not compare for goes to EndSession, so a new row needs a branch there.
const Ending endings[] = {
    {"exit", "the user exits the player: WM_CLOSE to its main window, the window destroyed, then each quit"},
    {"restart", "the player restarts itself: its close routine from the request, no WM_CLOSE, then each quit"},
    {"end-session", "Windows ends the session: each quit from WM_ENDSESSION, the main window still there"},
};

// With no slash the whole path is the name: "plugins\a.dll" and "a.dll" both give "a.dll".
std::string FileName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return sim::Narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// A run of the same call is told once, with its count.
void PrintCallbacks() {
  // Taking the calls also forgets them, so the next step starts from an empty list.
  std::vector<std::string> calls = TakeCallbacks();
  if (calls.empty()) return;
  std::printf("  calls of the framework into the plug-ins:\n");
  for (size_t i = 0; i < calls.size();) {
    // The first index past the run: for A, A, B it stops at 2, prints "A (2 times)", and the loop
    // goes on with B. Equal calls that are not neighbours stay apart, which keeps the order
    // readable.
    size_t same = i + 1;
    while (same < calls.size() && calls[same] == calls[i]) ++same;
    if (same - i > 1) std::printf("    %s (%u times)\n", calls[i].c_str(), unsigned(same - i));
    else std::printf("    %s\n", calls[i].c_str());
    i = same;
  }
}

// A step's requests, service calls, boxes and the framework's calls.
void PrintAll(const char* title, sim::Host& host) {
  // Comes first so that pages registered during this step are watched before the next one calls
  // into them.
  WatchPages(host.mainWindow);
  sim::PrintStep(title, host);
  PrintCallbacks();
}

std::string Title(const char* what, const std::wstring& path) { return std::string(what) + " " + FileName(path); }

struct Session {
  sim::Host& host;
  Outcome outcome = DONE;
  std::string reason;
  std::vector<sim::Plugin*> running;  // loaded and initialised, in load order
  // Index of the first page not printed yet; it carries over from one plug-in to the next, so a
  // page is printed once, after the initialisation that added it.
  size_t pagesSeen = 0;

  void Fail(Outcome failure, const std::string& why) {
    std::printf("  %s\n", why.c_str());
    if (outcome != DONE) return;
    outcome = failure;
    reason = why;
    NoteFailure(failure, why.c_str());
  }

  // A page whose dialog the player could not make from its template shows the
  // player's own failure page instead; the author's resource file lacks it.
  size_t shownSeen = 0;
  void CheckPagesShown() {
    for (; shownSeen < host.pagesShown.size(); ++shownSeen) {
      const sim::PageShown& shown = host.pagesShown[shownSeen];
      if (!shown.failurePage) continue;
      int index = host.FindPrefsPage(shown.creationParameter);
      Fail(PAGE_NOT_MADE, PageLabel(index) + " has no dialog template " + std::to_string(shown.dialogId) + " in " +
                              ModuleOfAddress(shown.instance) +
                              ": the player shows \"The page could not be loaded.\" in its place");
    }
  }

  // Must follow PrintAll, whose WatchPages call gathers what PageLabel tells about a new page.
  void PrintNewPages() {
    for (; pagesSeen < host.prefsPages.size(); ++pagesSeen) {
      const sim::PrefsPage& page = host.prefsPages[pagesSeen];
      // The record's player words as the player left them: its item's parameter
      // is written there only when the tree is built.
      const auto& words = *static_cast<const sim::PageRecordWords*>(page.record);
      std::printf("  registered %s: where %ld (%s), id %ld, next %ld (%s name)\n", PageLabel(int(pagesSeen)).c_str(),
                  long(words.where), sim::PlaceOfWord(host, words.where).c_str(), long(words.id), long(words.next),
                  page.wide ? "a UTF-16" : "an ANSI");
    }
  }

  void LoadAndInit(const std::wstring& path) {
    std::string name = FileName(path);
    std::printf("\n#### %s\n", name.c_str());
    host.loadErrors.clear();
    NoteStep("its loading (the module and its descriptor)", name.c_str());
    sim::Plugin* plugin = host.LoadPlugin(path);
    if (plugin) NoteLoaded(plugin->module);
    if (!plugin) {
      std::string why = host.loadErrors.empty() ? "it does not load" : host.loadErrors.front();
      if (why == "LoadLibraryW failed") why = "it does not load as a 32-bit DLL";
      Fail(NOT_A_PLUGIN, name + " is not a plug-in: " + why);
      return;
    }
    const char* description = plugin->descriptor->description;
    std::printf("  the player lists it as \"%s\"\n", description ? description : "(no description)");
    // The player frees a module whose init answers failure at once, with no quit.
    NoteStep("its initialisation", name.c_str());
    int result = plugin->Init();
    host.Pump();
    PrintAll(Title("initialisation of", path).c_str(), host);
    std::printf("  it answered %d%s\n", result, result ? "" : " (loaded)");
    PrintNewPages();
    if (result != 0) {
      Fail(INIT_REFUSED, name + " refused its initialisation (it answered " + std::to_string(result) +
                             "); the player unloads it with no quit");
      return;
    }
    running.push_back(plugin);
  }

  // The dialog as the player's menu opens it: the tree, then each page in turn.
  void ShowSharedDialog() {
    if (host.prefsPages.empty()) return;
    NoteStep("the player's Preferences, opened from its menu", "");
    host.OpenPrefs();
    host.Pump();
    PrintAll("the player's Preferences, opened from its menu", host);
    TableView table = ReadTable(host.mainWindow);
    if (table.table) {
      std::printf("  the framework's table: published by %s, %d page%s\n", table.owner.c_str(), table.pageCount,
                  table.pageCount == 1 ? "" : "s");
    }
    sim::PrintPrefsTree(host);
    CheckPagesShown();
    for (size_t i = 0; i < host.prefsPages.size(); ++i) {
      std::string title = "the user selects " + PageLabel(int(i)) + " in the tree";
      NoteStep(title.c_str(), "");
      host.ShowPrefsPage(int(i));
      host.Pump();
      PrintAll(title.c_str(), host);
      sim::PrintPrefsPage(host);
      CheckPagesShown();
      TableView shown = ReadTable(host.mainWindow);
      std::string start = shown.table ? StartingTab(int(i), static_cast<const PrefsFramework*>(shown.table)->tabWindow)
                                      : std::string();
      if (!start.empty()) std::printf("  %s\n", start.c_str());
    }
    NoteStep("the closing of the Preferences", "");
    host.ClosePrefs();
    host.Pump();
    PrintAll("the user closes the Preferences", host);
  }

  void Configure(sim::Plugin* plugin) {
    std::string name = FileName(plugin->path);
    NoteStep("its configuration", name.c_str());
    plugin->Config();
    host.Pump();
    PrintAll(Title("configuration of", plugin->path).c_str(), host);
    if (!host.prefsDialog) {
      std::printf("  it opened no Preferences dialog\n");
      return;
    }
    sim::PrintPrefsTree(host);
    sim::PrintPrefsPage(host);
    CheckPagesShown();
    NoteStep("the closing of the Preferences it opened", name.c_str());
    host.ClosePrefs();
    host.Pump();
    PrintAll("the user closes the Preferences", host);
  }

  // The session's end in the player's own order; the framework's calls are
  // told among what the player did, since they come from the quits.
  void End(const Ending& ending) {
    // Switched on before the host ends the session and off only after PrintAll, so that the calls
    // made from the quits are told in their place.
    CallsAmongPlayerEvents(true);
    std::string step = std::string("the session's end (") + ending.title + ")";
    NoteStep(step.c_str(), "");
    // Compared as std::string, since == on two char pointers would compare addresses, not text.
    bool ended = ending.name == std::string("exit")      ? host.Exit()
                 : ending.name == std::string("restart") ? host.Restart()
                                                         : host.EndSession();
    host.Pump();
    PrintAll(ending.title, host);
    CallsAmongPlayerEvents(false);
    if (!ended) std::printf("  a plug-in vetoed the quit: the player runs on, and its end calls the quits\n");
  }
};

}  // namespace

// The name must match in full: "5.9" is found, "5.90" and "5" give null.
const PlayerModel* FindPlayerModel(const std::string& name) {
  if (name.empty()) return &models[0];
  for (const PlayerModel& model : models) {
    if (name == model.name) return &model;
  }
  return nullptr;
}

const Ending* FindEnding(const std::string& name) {
  if (name.empty()) return &endings[0];
  for (const Ending& ending : endings) {
    if (name == ending.name) return &ending;
  }
  return nullptr;
}

// The bar goes before each name but the first, giving "exit|restart|end-session".
std::string EndingNames() {
  std::string names;
  for (const Ending& ending : endings) names += (names.empty() ? "" : "|") + std::string(ending.name);
  return names;
}

std::string PlayerModelNames() {
  std::string names;
  for (const PlayerModel& model : models) names += (names.empty() ? "" : "|") + std::string(model.name);
  return names;
}

Outcome RunSession(const SessionRequest& request, std::string* reason) {
  // A name that is not there, or one file named twice, is told before anything runs.
  for (const std::wstring& path : request.plugins) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      *reason = sim::Narrow(path) + ": no such file";
      return NO_SUCH_FILE;
    }
  }
  for (size_t i = 0; i < request.plugins.size(); ++i) {
    for (size_t j = i + 1; j < request.plugins.size(); ++j) {
      if (SameFile(request.plugins[i], request.plugins[j])) {
        *reason = sim::Narrow(request.plugins[i]) + " and " + sim::Narrow(request.plugins[j]) +
                  " are the same file; the player loads a file once";
        return BAD_COMMAND_LINE;
      }
    }
  }
  GuardAgainstCrashes();
  sim::HostOptions options;
  options.version = request.model->version;
  sim::Host host(options);
  NoteSessionFolder(host.iniDirectory.c_str());
  std::printf("#### the simulated %s with", sim::PlayerName(options.version).c_str());
  for (const std::wstring& path : request.plugins) std::printf(" %s", FileName(path).c_str());
  std::printf("\n");
  if (!IsWindow(host.mainWindow)) {
    *reason = "no display: the player cannot create its windows (run it under Wine with an X display)";
    std::printf("  %s\n", reason->c_str());
    return NO_DISPLAY;
  }

  WatchRegistrations(host.mainWindow);
  Session session{host};
  if (!request.arguments.empty()) {
    host.OpenWith(request.arguments);
    std::printf("  the player's command line: %s\n", sim::Narrow(host.commandLine).c_str());
  }
  for (const std::wstring& path : request.plugins) session.LoadAndInit(path);
  host.InitsDone();
  host.Pump();
  session.ShowSharedDialog();
  for (sim::Plugin* plugin : session.running) session.Configure(plugin);
  session.End(*request.ending);
  if (request.expectPage && host.prefsPages.empty() && session.pagesSeen == 0) {
    session.Fail(NO_PAGE, "no plug-in registered a Preferences page");
  }
  *reason = session.reason;
  return session.outcome;
}

}  // namespace runner
