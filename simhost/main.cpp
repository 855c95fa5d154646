// A session in the simulated player with the real plug-in: what the plug-in asks
// of the player, and what the user would see.
#include <cstdio>

#include "demo.h"

using namespace sim;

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

}  // namespace

namespace demo {
void Show(const char* title, Host& host) {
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
  if (host.log.empty() && host.serviceCalls.empty() && host.boxes.empty()) std::printf("  (nothing asked)\n");
  host.ClearLog();
  host.serviceCalls.clear();
  host.boxes.clear();
}
}  // namespace demo

// simhost.exe [--session] [plug-in DLL]: the demo scenarios for gen_corvane.dll
// (the default), one plain session for any other general-purpose plug-in, or for
// gen_corvane.dll too with --session. Ends with 1 when the player cannot use the DLL.
int wmain(int argc, wchar_t** argv) {
  bool session = argc > 1 && lstrcmpiW(argv[1], L"--session") == 0;
  int first = session ? 2 : 1;
  std::wstring dll = argc > first ? argv[first] : PluginPath();
  size_t slash = dll.find_last_of(L"\\/");
  std::wstring file = slash == std::wstring::npos ? dll : dll.substr(slash + 1);
  if (session || lstrcmpiW(file.c_str(), L"gen_corvane.dll") != 0) return demo::AnyPlugin(dll) ? 0 : 1;
  demo::Lifecycle(dll);
  demo::Settings(dll);
  demo::Restore(dll);
  demo::Preferences(dll);
  return 0;
}
