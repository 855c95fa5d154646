#include "report.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "helpers.h"

namespace sim {
namespace {

std::string DescribeBoxStyle(UINT style) {
  std::string text;
  switch (style & MB_TYPEMASK) {
    case MB_OK: text = "OK"; break;
    case MB_OKCANCEL: text = "OK, Cancel"; break;
    case MB_YESNO: text = "Yes, No"; break;
    case MB_YESNOCANCEL: text = "Yes, No, Cancel"; break;
    default: text = "other buttons"; break;
  }
  int defaultButton = int((style & MB_DEFMASK) >> 8) + 1;
  if (defaultButton > 1) text += "; default button " + std::to_string(defaultButton);
  switch (style & MB_ICONMASK) {
    case MB_ICONINFORMATION: text += "; information icon"; break;
    case MB_ICONQUESTION: text += "; question icon"; break;
    case MB_ICONWARNING: text += "; warning icon"; break;
    case MB_ICONERROR: text += "; error icon"; break;
  }
  return text;
}

// A box's text on indented lines, tabs and line breaks shown as they would look.
void PrintBoxText(const std::wstring& text) {
  std::string narrow = Narrow(text);
  std::printf("      | ");
  for (char c : narrow) {
    if (c == '\n') std::printf("\n      | ");
    else if (c == '\t') std::printf("    ");
    else std::putchar(c);
  }
  std::printf("\n");
}

std::string TextOf(HWND window) { return Narrow(WindowText(window)); }

// The first few controls of a dialog that show a text, on the line begun.
void PrintControls(HWND dialog) {
  int shown = 0;
  for (HWND c = GetWindow(dialog, GW_CHILD); c && shown < 3; c = GetWindow(c, GW_HWNDNEXT)) {
    std::string text = TextOf(c);
    if (text.empty()) continue;
    std::printf("%s \"%s\"", shown ? "," : "", text.c_str());
    ++shown;
  }
  std::printf(", ...\n");
}

}  // namespace

void PrintStep(const char* title, Host& host) {
  std::printf("\n== %s\n", title);
  if (!host.log.empty()) std::printf("  requests to the player:\n");
  for (const Request& r : host.log) std::printf("    %s\n", DescribeRequest(r, &host).c_str());
  if (!host.serviceCalls.empty()) std::printf("  calls of the player's services:\n");
  for (const ServiceCall& call : host.serviceCalls) std::printf("    %s\n", DescribeServiceCall(call).c_str());
  for (const MessageBoxRecord& box : host.boxes) {
    const char* owner = box.owner == host.mainWindow ? "the player's main window"
                        : box.owner == host.playlistWindow ? "the playlist window"
                        : box.owner && box.owner == host.prefsDialog ? "the Preferences dialog"
                        : box.owner ? "another window" : "no window";
    std::printf("  the user sees a message box owned by %s (%s):\n", owner, DescribeBoxStyle(box.style).c_str());
    std::printf("      caption \"%s\"\n", Narrow(box.caption).c_str());
    PrintBoxText(box.text);
  }
  if (!host.sessionEvents.empty()) std::printf("  what the player did:\n");
  for (const std::string& event : host.sessionEvents) std::printf("    %s\n", event.c_str());
  if (host.log.empty() && host.serviceCalls.empty() && host.boxes.empty() && host.sessionEvents.empty()) {
    std::printf("  (nothing asked)\n");
  }
  host.ClearLog();
  host.sessionEvents.clear();
  host.serviceCalls.clear();
  host.boxes.clear();
}

void PrintPrefsTree(const Host& host) {
  std::printf("  the Preferences tree:\n");
  HTREEITEM selected = TreeView_GetSelection(host.PrefsTree());
  for (const PrefsTreeItem& item : host.PrefsTreeItems()) {
    std::printf("    %*s%s%s\n", item.depth * 2, "", Narrow(item.text).c_str(),
                item.item == selected ? "   <- selected" : "");
  }
}

void PrintPrefsPage(const Host& host) {
  HWND page = host.pageDialog;
  if (!page) {
    std::printf("  no page is shown\n");
    return;
  }
  HWND tabs = FindWindowExW(page, nullptr, WC_TABCONTROLW, nullptr);
  // A page of one entry has no tab control: the page dialog is that entry's dialog.
  if (!tabs) {
    std::printf("  the page is one dialog, without tabs, with %s", IsWindowVisible(page) ? "these controls:" : "(hidden)");
    PrintControls(page);
    return;
  }
  int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  int selected = int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  std::printf("  the page shows %d tab%s:", count, count == 1 ? "" : "s");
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
  bool under = false;
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == tabs) continue;
    std::printf("  under the tabs: a dialog with %s", IsWindowVisible(child) ? "these controls:" : "(hidden)");
    PrintControls(child);
    under = true;
  }
  if (!under) std::printf("  under the tabs: nothing\n");
}

}  // namespace sim
