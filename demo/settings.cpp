#include <cstdio>
#include <vector>

#include "demo.h"

using namespace sim;

// The settings scenario: the file the plug-in chose and the keys it wrote, once
// with only the player's INI and once with a private corvane.ini beside it.
namespace {

// The plug-in's timer routine lives in the DLL: every timer seen is stopped
// before the DLL is unloaded, whether or not the close stopped it.
std::vector<UINT_PTR> timersSeen;
int ticks;

LRESULT CALLBACK WatchTimers(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_TIMER && !msg->hwnd) {
    ++ticks;
    bool known = false;
    for (UINT_PTR id : timersSeen) known = known || id == msg->wParam;
    if (!known) timersSeen.push_back(msg->wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD PrintSection(const char* label, const std::wstring& file) {
  std::vector<wchar_t> buffer(32768);
  DWORD n = GetPrivateProfileSectionW(L"Corvane", buffer.data(), DWORD(buffer.size()), file.c_str());
  std::printf("  %s [Corvane]:%s\n", label, n ? "" : " (none)");
  for (DWORD at = 0; at < n && buffer[at];) {
    std::wstring line(&buffer[at]);
    at += DWORD(line.size()) + 1;
    std::printf("    %s\n", Narrow(line).c_str());
  }
  return n;
}

void Session(const std::wstring& dll, bool privateFile) {
  Host host(demo::DemoPlayer());
  const std::wstring privatePath = host.iniDirectory + L"\\corvane.ini";
  // Defaults without the delayed autoplay, a save every second, and the
  // player asked to save its playlist after each.
  const std::string keys = "[Corvane]\r\noptions=555\r\ninterval=1\r\nsave_sel=1\r\n";
  host.WriteFile(host.iniFile, privateFile ? "[Winamp]\r\nvolume=200\r\n" : "[Winamp]\r\nvolume=200\r\n" + keys);
  if (privateFile) host.WriteFile(privatePath, keys);
  host.player.playlist = {L"C:\\Music\\01 Intro.mp3", L"C:\\Music\\02 Theme.mp3", L"C:\\Music\\03 Outro.mp3"};

  std::printf("\n==== settings: %s\n", privateFile ? "corvane.ini present in the player's INI folder"
                                                  : "no corvane.ini: the player's own INI");
  if (!host.Load(dll)) {
    for (auto& e : host.loadErrors) std::printf("load failed: %s\n", e.c_str());
    return;
  }
  timersSeen.clear();
  ticks = 0;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, WatchTimers, nullptr, GetCurrentThreadId());
  host.Init();
  host.Pump();
  host.ClearLog();
  std::printf("  player's INI:     %s\n  private file:     %s (%s)\n", Narrow(host.iniFile).c_str(),
              Narrow(privatePath).c_str(), privateFile ? "exists" : "absent");

  bool ticked = host.PumpUntil([&] { return host.CountRequests(code::SAVE_PLAYLIST) > 0; }, 5000);
  PrintStep(ticked ? "first periodic save (interval 1 s)" : "no periodic save within 5 s", host);
  PrintSection("winamp.ini ", host.iniFile);
  const bool privateWritten = PrintSection("corvane.ini", privatePath) != 0;
  std::printf("  settings file the plug-in chose: %s\n",
              Narrow(privateWritten ? privatePath : host.iniFile).c_str());

  // The player playing entry 2 at 1:02 when its window closes.
  host.player.position = 1;
  host.player.timeMs = 62000;
  host.player.state = sim::play_state::PLAYING;
  const std::wstring chosen = privateFile ? privatePath : host.iniFile;
  const std::string beforeClose = host.ReadFile(chosen);
  host.Exit();
  PrintStep("the user exits the player on entry 2 at 1:02, playing", host);
  std::printf(host.ReadFile(chosen) != beforeClose
                  ? "  the close captured the player's state and wrote:\n"
                  : "  the close left the file as the last periodic save wrote it:\n");
  PrintSection(privateFile ? "corvane.ini" : "winamp.ini ", chosen);

  for (UINT_PTR id : timersSeen) KillTimer(nullptr, id);
  UnhookWindowsHookEx(hook);
  std::printf("  ticks seen: %d\n", ticks);
}

}  // namespace

void demo::Settings(const std::wstring& dll) {
  Session(dll, false);
  Session(dll, true);
}
