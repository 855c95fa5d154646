#include <cstdio>
#include <string>

#include "demo.h"

using namespace sim;
using demo::Clock;
using demo::FillPlaylist;
using sim::PlayStateName;

// The crash scenario: with "Resume after a crash" on, a player whose process
// dies mid-entry comes back there at its next start; one that dies again right
// after that resume is not put back there a second time. Each run that crashes
// is a process of its own, ended with no close and no quit, as a crash ends it.
namespace {

// The defaults, "Resume after a crash", and a periodic save every second.
const wchar_t OPTIONS[] = L"133675";
const DWORD RUN_WAIT_MS = 20000;

void Status(const char* when, Host& host) {
  const Player& p = host.player;
  const char* state = PlayStateName(p.state);
  std::printf("  player %s: entry %d \"%s\" at %s, %s\n", when, p.position + 1, Narrow(p.CurrentFile()).c_str(),
              Clock(p.timeMs).c_str(), state);
}

void SavedKeys(const std::wstring& file) {
  const wchar_t* keys[] = {L"time_pos", L"track", L"live_state", L"resumed_from"};
  std::printf("  left in the settings file:");
  for (const wchar_t* key : keys) {
    wchar_t value[128];
    GetPrivateProfileStringW(L"Corvane", key, L"(none)", value, 128, file.c_str());
    std::printf(" %s=%s", Narrow(key).c_str(), Narrow(value).c_str());
  }
  std::printf("\n");
}

// A start of the player from the settings in `file`; it reopens its own
// playlist at the first entry, as a player does that could not save its own
// state when it died.
bool Start(Host& host, const std::wstring& dll, const std::wstring& file) {
  host.WriteFile(host.iniFile, host.ReadFile(file));
  FillPlaylist(host);
  if (!host.Load(dll)) {
    for (auto& e : host.loadErrors) std::printf("load failed: %s\n", e.c_str());
    return false;
  }
  host.Init();
  host.Pump();
  return true;
}

// Runs this program again as the player that crashes; true when it did.
bool CrashingRun(const std::wstring& dll, const std::wstring& file, int entry, int timeMs) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --crashing-run \"" + dll + L"\" \"" + file + L"\" " +
                         std::to_wstring(entry) + L" " + std::to_wstring(timeMs);
  std::fflush(stdout);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("  could not start the crashing player\n");
    return false;
  }
  DWORD code = 1;
  if (WaitForSingleObject(process.hProcess, RUN_WAIT_MS) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code == DWORD(demo::CRASH_EXIT_CODE);
}

}  // namespace

int demo::CrashingPlayer(const std::wstring& dll, const std::wstring& file, int entry, int timeMs) {
  Host host(demo::DemoPlayer());
  wchar_t record[128];
  const bool afterCrash =
      GetPrivateProfileStringW(L"Corvane", L"live_state", L"", record, 128, file.c_str()) > 0;
  if (!Start(host, dll, file)) return 1;
  // What the start asks of the player matters only where it resumes.
  if (afterCrash) PrintStep("start from the live record", host);
  host.ClearLog();
  Status("after the start", host);
  // The user goes to the entry and plays it up to the time; the next tick of
  // the periodic save sees it there.
  host.SendToMain(WM_USER, WPARAM(entry), code::SET_LIST_POSITION);
  host.SendToMain(WM_COMMAND, command::PLAY, 0);
  if (timeMs > host.player.timeMs) host.player.Advance(timeMs - host.player.timeMs);
  const std::wstring before = host.ReadIni(host.iniFile, L"Corvane", L"live_state");
  host.PumpUntil([&] { return host.ReadIni(host.iniFile, L"Corvane", L"live_state") != before; }, 5000);
  host.ClearLog();
  Status("when its process dies", host);
  CopyFileW(host.iniFile.c_str(), file.c_str(), FALSE);
  // A dead process leaves its temporary folder behind; the demo does not.
  DeleteFileW(host.iniFile.c_str());
  RemoveDirectoryW(host.iniDirectory.c_str());
  std::printf("  -- the player's process ends here: no close, no quit --\n");
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), CRASH_EXIT_CODE);
  return CRASH_EXIT_CODE;
}

void demo::Crash(const std::wstring& dll) {
  wchar_t folder[MAX_PATH], name[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"cvn", 0, name);
  const std::wstring file = name;
  WritePrivateProfileStringW(L"Corvane", L"options", OPTIONS, file.c_str());
  WritePrivateProfileStringW(L"Corvane", L"interval", L"1", file.c_str());

  std::printf("\n== a player with \"Resume after a crash\" on crashes on entry 4 at 2:00\n");
  if (!CrashingRun(dll, file, 3, 120000)) return;
  SavedKeys(file);
  std::printf("\n== the next start, after the crash\n");
  if (!CrashingRun(dll, file, 3, 123000)) return;
  SavedKeys(file);
  std::printf("   (it came back to entry 4 at 2:00, and crashed there again at once)\n");
  {
    Host host(demo::DemoPlayer());
    std::printf("\n== the start after the second crash at that place does not put it back there\n");
    if (Start(host, dll, file)) {
      PrintStep("start as without the record", host);
      Status("after the start", host);
      host.Exit();
      SavedKeys(host.iniFile);
    }
  }
  DeleteFileW(file.c_str());
}
