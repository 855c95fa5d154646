#include "session.h"

#include <cstdlib>

#include "codes.h"
#include "slots.h"

namespace session {
namespace {
PlayerRun* active;

const char* CloseTypeName(UINT message, LPARAM lParam) {
  if (message == WM_CLOSE) return "close";
  if (message == WM_ENDSESSION) return "end session";
  if (message == WM_USER && lParam == sim::code::RESTART_PLAYER) return "restart";
  if (message == WM_USER && lParam == sim::code::RESTART_SAFE_MODE) return "restart in safe mode";
  return nullptr;
}
}  // namespace

const char* const PLAYER_INI = "[Winamp]\r\nvolume=200\r\nshuffle=0\r\n[gen_other]\r\nkey=value\r\n";

const Message CLOSE = {"close", WM_CLOSE, 0, 0};
const Message RESTART = {"restart", WM_USER, 0, sim::code::RESTART_PLAYER};
const Message SAFE_MODE_RESTART = {"restart in safe mode", WM_USER, 0, sim::code::RESTART_SAFE_MODE};
const Message SESSION_ENDING = {"end session", WM_ENDSESSION, 1, 0};
const Message SESSION_NOT_ENDING = {"end session", WM_ENDSESSION, 0, LPARAM(ENDSESSION_LOGOFF)};

const char* KindName(FileKind kind) { return kind == FileKind::PlayerIni ? "player's INI" : "private corvane.ini"; }

PlayerRun::PlayerRun(FileKind fileKind) : kind(fileKind) {
  if (active) std::abort();  // one run at a time: the simulated player is one per thread
  active = this;
  host.WriteFile(host.iniFile, PLAYER_INI);
  playerProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PlayerSide)));
}

PlayerRun::~PlayerRun() {
  End();
  if (IsWindow(host.mainWindow)) {
    SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(playerProc_));
  }
  active = nullptr;
}

std::wstring PlayerRun::SettingsFile() const {
  return kind == FileKind::PrivateFile ? host.iniDirectory + L"\\corvane.ini" : host.iniFile;
}

void PlayerRun::Set(const wchar_t* key, long value) { SetNumber(SettingsFile(), key, value); }

std::vector<std::wstring> PlayerRun::Section() const { return fixture::SectionLines(SettingsFile(), L"Corvane"); }

::testing::AssertionResult PlayerRun::Start() { return session::Start(host); }

void PlayerRun::End() {
  if (!host.module || ended_) return;
  ended_ = true;
  // The player's normal exit, unless the session already ended (a close the
  // test sent, a restart, the end of a Windows session).
  host.Exit();
  // Nothing of the plug-in may outlive its quit; KillTimer answers whether a
  // timer was still there (and keeps it from calling into unloaded code).
  for (UINT_PTR id : watch.Ids()) EXPECT_FALSE(KillTimer(nullptr, id)) << "the quit left timer " << id << " running";
  host.Pump();
  // The player frees no module; the test does, and nothing may hold it, or the
  // next run would inherit its state.
  host.Unload();
  EXPECT_EQ(nullptr, GetModuleHandleW(L"gen_corvane.dll")) << "the module stayed loaded";
}

void PlayerRun::Crash() {
  if (!host.module) return;
  for (UINT_PTR id : watch.Ids()) KillTimer(nullptr, id);
  watch.DropTimersOf(host.module);
  // The dead process takes the window with it; here the window lives on, so it
  // gets back the procedure beneath the hook before the module goes.
  SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PlayerSide));
  // The next process starts from a fresh image, its dialog routines bound to the
  // system's, whatever the framework's patch had put in their slots.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  for (const char* name : {"CreateDialogParamW", "CreateDialogParamA"}) {
    void** slot = prefs_test::ProgramImportSlot("user32.dll", name);
    if (!slot) continue;
    DWORD old = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = reinterpret_cast<void*>(GetProcAddress(user32, name));
    VirtualProtect(slot, sizeof *slot, old, &old);
  }
  // No exit follows, and no quit: the session is over with the process.
  host.sessionOver = true;
  host.Unload();
  // So is every reference the process held, the module's hold on itself among them.
  for (int i = 0; i < 16 && GetModuleHandleW(L"gen_corvane.dll"); ++i) FreeLibrary(GetModuleHandleW(L"gen_corvane.dll"));
  EXPECT_EQ(nullptr, GetModuleHandleW(L"gen_corvane.dll")) << "the module stayed loaded";
}

LRESULT CALLBACK PlayerRun::PlayerSide(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PlayerRun* run = active;
  if (const char* name = CloseTypeName(message, lParam)) {
    run->arrivals.push_back({name, run->host.log.size(), run->Section()});
  }
  return CallWindowProcW(run->playerProc_, window, message, wParam, lParam);
}

}  // namespace session
