// The options page scenario: configuration opens the player's Preferences at the
// plug-in's page, on the tab it showed last; the user switches tabs; the quit
// keeps the tab for next time. Pictures of the dialog are saved beside the build.
#include <cstdio>
#include <string>

#include "demo.h"

#include <commctrl.h>

using namespace sim;

namespace {

// Where the pictures go: the build folder, the parent of the program's own.
std::wstring BuildFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  for (int up = 0; up < 2; ++up) folder = folder.substr(0, folder.find_last_of(L'\\'));
  return folder;
}

// The path as the Linux side names it, when it lies on Wine's drive for "/".
std::string ShownPath(const std::wstring& path) {
  std::string text = Narrow(path);
  if (text.size() > 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':') {
    text = text.substr(2);
    for (char& c : text) c = c == '\\' ? '/' : c;
  }
  return text;
}

std::string TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return Narrow(text);
}

void PrintTree(const Host& host) {
  std::printf("  the Preferences tree:\n");
  HTREEITEM selected = TreeView_GetSelection(host.PrefsTree());
  for (const PrefsTreeItem& item : host.PrefsTreeItems()) {
    std::printf("    %*s%s%s\n", item.depth * 2, "", Narrow(item.text).c_str(),
                item.item == selected ? "   <- selected" : "");
  }
}

// The page on screen: its tabs, the one selected, and the dialog under it.
void PrintPage(const Host& host) {
  HWND page = host.pageDialog;
  if (!page) {
    std::printf("  no page is shown\n");
    return;
  }
  HWND tabs = FindWindowExW(page, nullptr, WC_TABCONTROLW, nullptr);
  int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  int selected = int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  std::printf("  the page shows %d tabs:", count);
  for (int i = 0; i < count; ++i) {
    wchar_t text[128] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    std::printf(" \"%s\"%s", Narrow(text).c_str(), i == selected ? " (selected)" : "");
  }
  std::printf("\n");
  // The tab's dialog is the page's other child.
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == tabs) continue;
    std::printf("  under the tabs: a dialog with %s", IsWindowVisible(child) ? "these controls:" : "(hidden)");
    int shown = 0;
    for (HWND c = GetWindow(child, GW_CHILD); c && shown < 3; c = GetWindow(c, GW_HWNDNEXT)) {
      std::string text = TextOf(c);
      if (text.empty()) continue;
      std::printf("%s \"%s\"", shown ? "," : "", text.c_str());
      ++shown;
    }
    std::printf(", ...\n");
  }
}

void Picture(HWND dialog, const wchar_t* file) {
  std::wstring path = BuildFolder() + L"\\" + file;
  if (SaveWindowPicture(dialog, path)) std::printf("  picture of the dialog saved as %s\n", ShownPath(path).c_str());
  else std::printf("  the picture of the dialog could not be saved\n");
}

void ClickTab(HWND tabs, int tab) {
  RECT r;
  SendMessageW(tabs, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(tabs, WM_LBUTTONUP, 0, at);
}

}  // namespace

void demo::Preferences(const std::wstring& dll) {
  Host host;
  if (!host.Load(dll)) return;
  std::printf("\n#### The options page in the player's Preferences\n");
  host.Init();
  host.Pump();
  host.ClearLog();
  host.serviceCalls.clear();
  for (const PrefsPage& page : host.prefsPages) {
    std::printf("  the plug-in registered the page \"%s\"\n",
                Narrow(reinterpret_cast<const wchar_t* const*>(page.record)[3]).c_str());
  }

  host.Config();
  host.Pump();
  demo::Show("configuration opens the Preferences at the page", host);
  PrintTree(host);
  PrintPage(host);
  Picture(host.prefsDialog, L"prefs-autoplay-options.png");

  std::printf("\n  the user clicks \"Extra Options\"\n");
  ClickTab(FindWindowExW(host.pageDialog, nullptr, WC_TABCONTROLW, nullptr), 1);
  host.Pump();
  PrintPage(host);
  Picture(host.prefsDialog, L"prefs-extra-options.png");

  host.ClosePrefs();
  host.SendToMain(WM_CLOSE, 0, 0);
  host.Quit();
  host.Unload();
  demo::Show("close and quit", host);
  std::printf("  the tab kept for next time: wa_cur_page=%s\n",
              Narrow(host.ReadIni(host.iniFile, L"Corvane", L"wa_cur_page")).c_str());
}
