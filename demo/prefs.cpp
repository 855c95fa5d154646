// The options page scenario: configuration opens the player's Preferences at the
// plug-in's page, on the tab it showed last, filled from the settings a previous
// run left; the user switches tabs and asks for the help text; the quit keeps the
// tab for next time. Pictures of the dialog are saved beside the build.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "demo.h"
#include "picture.h"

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

std::string TextOf(HWND window) { return Narrow(WindowText(window)); }

void PrintBoxTextLines(const std::string& text) {
  std::printf("      | ");
  for (char c : text) {
    if (c == '\n') std::printf("\n      | ");
    else std::putchar(c);
  }
  std::printf("\n");
}

std::string ClassOf(HWND window) {
  wchar_t cls[64] = {};
  GetClassNameW(window, cls, 64);
  return Narrow(cls);
}

// What the tab's controls show: each box checked or not, what is greyed, the
// texts of the edits and the list's choice.
void PrintTabControls(HWND tab) {
  for (HWND c = GetWindow(tab, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::string cls = ClassOf(c), text = TextOf(c);
    const char* greyed = IsWindowEnabled(c) ? "" : "  (greyed)";
    LONG kind = GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK;
    if (cls == "Button" && (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX)) {
      bool on = SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
      std::printf("    [%c] %s%s\n", on ? 'x' : ' ', text.c_str(), greyed);
    } else if (cls == "Button" && kind == BS_PUSHBUTTON) {
      std::printf("    button \"%s\"%s\n", text.c_str(), greyed);
    } else if (cls == "Edit") {
      std::printf("    field %d: \"%s\"%s\n", GetDlgCtrlID(c), text.c_str(), greyed);
    } else if (cls == "ComboBox") {
      int chosen = int(SendMessageW(c, CB_GETCURSEL, 0, 0));
      wchar_t item[128] = {};
      if (chosen >= 0) SendMessageW(c, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(item));
      std::printf("    list: \"%s\"%s\n", chosen >= 0 ? Narrow(item).c_str() : "(nothing chosen)", greyed);
    }
  }
}

HWND TabDialogOf(const Host& host) {
  for (HWND child = host.pageDialog ? GetWindow(host.pageDialog, GW_CHILD) : nullptr; child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == "#32770") return child;
  }
  return nullptr;
}

void Picture(HWND window, const char* what, const wchar_t* file) {
  std::wstring path = BuildFolder() + L"\\" + file;
  bool saved = demo::SaveWindowPicture(window, path);
  if (saved) std::printf("  picture of %s saved as %s\n", what, ShownPath(path).c_str());
  else std::printf("  the picture of %s could not be saved\n", what);
}

}  // namespace

void demo::Preferences(const std::wstring& dll) {
  Host host(demo::DemoPlayer());
  // What a previous run left: the default options with the paused state restored,
  // the start of the list forced and the resume after a crash on, a save every
  // 30 seconds followed by the player's playlist, and a media-library query kept
  // in the load-on-start entry, which is switched off.
  const struct {
    const wchar_t* key;
    const wchar_t* value;
  } saved[] = {{L"options", L"166447"},  // 0xA2B, restore paused 0x4, the first track 0x8000, resume 0x20000
               {L"interval", L"30"},
               {L"save_sel", L"1"},
               {L"file_load", L"?genre HAS \"rock\""}};
  for (const auto& key : saved) WritePrivateProfileStringW(L"Corvane", key.key, key.value, host.iniFile.c_str());
  if (!host.Load(dll)) return;
  std::printf("\n#### The options page in the player's Preferences\n");
  std::printf("  a previous run left these settings:");
  for (const auto& key : saved) std::printf(" %s=%s", Narrow(key.key).c_str(), Narrow(key.value).c_str());
  std::printf("\n");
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
  PrintStep("configuration opens the Preferences at the page", host);
  PrintPrefsTree(host);
  PrintPrefsPage(host);
  std::printf("  the tab shows:\n");
  PrintTabControls(TabDialogOf(host));
  Picture(host.PrefsTree(), "the Preferences tree", L"prefs-tree.png");
  Picture(host.prefsDialog, "the dialog", L"prefs-autoplay-options.png");

  std::printf("\n  the user clicks \"Extra Options\"\n");
  ClickTab(FindWindowExW(host.pageDialog, nullptr, WC_TABCONTROLW, nullptr), 1);
  host.Pump();
  PrintPrefsPage(host);
  std::printf("  the tab shows:\n");
  PrintTabControls(TabDialogOf(host));
  std::printf("  and below them:\n");
  PrintBoxTextLines(TextOf(GetDlgItem(TabDialogOf(host), 1030)));
  Picture(host.prefsDialog, "the dialog", L"prefs-extra-options.png");

  host.ClearLog();
  host.serviceCalls.clear();
  SendMessageW(GetDlgItem(TabDialogOf(host), 1027), BM_CLICK, 0, 0);
  PrintStep("the user clicks \"?\" beside the load-on-start entry", host);

  host.Exit();
  PrintStep("the user exits the player, the Preferences still open (its quit after its windows)", host);
  std::printf("  the tab kept for next time: wa_cur_page=%s\n",
              Narrow(host.ReadIni(host.iniFile, L"Corvane", L"wa_cur_page")).c_str());
}
