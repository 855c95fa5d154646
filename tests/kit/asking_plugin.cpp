// A general-purpose plug-in with a page of two tabs ("Outer") whose notify
// callback, asked for the saved tab, answers 1, asks the player for its play
// state (a request the runner prints, one per question) and registers a page
// "Inner" of its own, which the framework refuses while it asks. When its file
// name holds "no_template", the page names a dialog template the module does
// not have, as an author who forgot the resource file would.
#include <windows.h>

#include <cstring>

#include "codes.h"
#include "plugin_record.h"
#include "prefs/prefs.h"

namespace {
using PluginRecord = sim::GeneralPurposeRecord;

int Init(void);
void Config(void);
void Quit(void);
PluginRecord record = {0x10, "A plug-in that registers from the saved-tab question", Init, Config, Quit, nullptr,
                       nullptr};

// The page's templates in the user plug-in's resource file: 210 the page, 211 and 212 its tabs.
const int PAGE_TEMPLATE = 210;
const int MISSING_TEMPLATE = 900;
int page = -1;

INT_PTR CALLBACK TabProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
TabEntry outerTabs[2] = {{TabProc, nullptr, 0}, {TabProc, nullptr, 0}};
TabEntry innerTabs[2] = {{TabProc, nullptr, 0}, {TabProc, nullptr, 0}};

void __cdecl Notify(HWND, int message, WPARAM wParam, LPARAM lParam, int) {
  if (message != PREFS_SAVED_TAB || wParam != PREFS_SAVED_TAB_ASK || !lParam) return;
  *reinterpret_cast<int*>(lParam) = 1;
  SendMessageW(record.hostWindow, WM_USER, 0, sim::code::GET_PLAY_STATE);
  AddPrefsPage(record.hostWindow, record.instance, PAGE_TEMPLATE, L"Inner", innerTabs, 2, -1, Notify, nullptr,
               nullptr);
}

int Init(void) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(record.instance, path, MAX_PATH);
  CharLowerA(path);
  int dialog = std::strstr(path, "no_template") ? MISSING_TEMPLATE : PAGE_TEMPLATE;
  page = AddPrefsPage(record.hostWindow, record.instance, dialog, L"Outer", outerTabs, 2, -1, Notify, nullptr,
                      nullptr);
  return 0;
}
void Config(void) {}
void Quit(void) { RemovePrefsPages(record.hostWindow); }
}  // namespace

extern "C" __declspec(dllexport) PluginRecord* winampGetGeneralPurposePlugin(void) { return &record; }
