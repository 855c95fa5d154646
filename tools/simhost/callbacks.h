// The framework's calls into the plug-ins' pages, watched. Each registered
// page's notify callback, expand callback and tab dialog creator are replaced
// in its shared record by one of the runner's, which notes the call in words
// and passes it on unchanged: the fields are the page module's own to write.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace runner {

// The file name of the module holding that address, or "the runner".
std::string ModuleOfAddress(const void* address);
// The framework's table published on the player's main window, or null.
struct TableView {
  const void* table;
  std::string owner;  // the module whose routines the table holds
  int pageCount;
};
TableView ReadTable(HWND mainWindow);

// Watches every page as it reaches the player (sent to `mainWindow`), for what
// the framework kept of its answer to the saved-tab question.
void WatchRegistrations(HWND mainWindow);
// Watches the callbacks of every page of the table not watched yet; notes the
// saved-tab question each new page was asked while registering (WatchRegistrations).
void WatchPages(HWND mainWindow);
// For a page asked for its saved tab at registration, shown now in
// `tabControl`: the tab the page starts on and the tab the framework kept of
// its callback's answer; "" for a page not asked.
std::string StartingTab(int page, HWND tabControl);
// A page's words: its index, name and module, as watched.
std::string PageLabel(int page);
// The calls noted since the last time, in words, and forgets them.
std::vector<std::string> TakeCallbacks();
// While on, each call is told at once among what the player did (the session's
// events), in its order with the quits that make it.
void CallsAmongPlayerEvents(bool on);

}  // namespace runner
