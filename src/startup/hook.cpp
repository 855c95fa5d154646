#include "hook.h"

#include "base/host_codes.h"
#include "base/host_info.h"
#include "base/module.h"
#include "host/requests.h"
#include "message.h"
#include "sequence.h"
#include "state/close.h"
#include "state/long_files.h"
#include "state/run.h"
#include "state/save.h"
#include "state/settings.h"

using namespace corvane;

namespace {
WNDPROC savedHostProc;
bool hookInstalled;

void PostStartupStep(HWND window, WPARAM step) { PostMessageW(window, WM_USER, step, StartupMessage()); }

void RunDelayedStart(HWND window) {
  RunStartupSequence();
  StartSaveTimer();
  if (IsCurrentEntryWma()) PostStartupStep(window, STARTUP_REPEAT_SEEK);
}

// Some decoders ignore the first seek of a ".wma" entry. The length is read
// afresh: the startup sequence's own reasoning does not limit this one. The
// step after the last is posted too, and nothing answers it.
void RepeatSeek(HWND window, WPARAM step) {
  const SettingsRecord& s = Settings();
  if (SavedTimeApplies(int(AskHost(HC_GET_LIST_LENGTH, 0))) && IsTimeToRestore(s.SavedState.time_pos)) {
    PostHost(HC_JUMP_TO_TIME, WPARAM(s.SavedState.time_pos));
  }
  PostStartupStep(window, step + 1);
  // The sleep takes an unsigned count: a negative value from the file would be a
  // wait of weeks on the player's interface thread, so it means no wait.
  if (s.wma_hack > 0) Sleep(DWORD(s.wma_hack));
}

// With shuffle on the player starts a random entry on its start-of-list command.
void ForceFirstEntry(void) {
  if (HasOption(OPT_FORCE_FIRST_TRACK) && AskHost(HC_GET_SHUFFLE, 0) != 0) {
    AskHost(HC_SET_POSITION, 0);
    SendCommand(HostWindow(), CMD_PLAY);
  }
}

// A player older than the restart in safe mode does not handle its code: a
// stray post of it restarts nothing, so it must not end the run either.
bool IsRestartRequest(HWND window, LPARAM lParam) {
  if (lParam == HC_RESTART) return true;
  return lParam == HC_RESTART_SAFE_MODE && GetHostVersion(window) >= HOST_VERSION_SAFE_MODE_RESTART;
}

// Every message is passed on; the close-type ones go to the run first, so that
// its save is made before the player tears down.
LRESULT CALLBACK MainWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool closing = false;
  switch (message) {
    case WM_USER:
      // Nearly all are the player's own requests, below the codes it hands out
      // for names: they cost one comparison on the way to the player.
      if (ULONG_PTR(lParam) >= ULONG_PTR(FIRST_REGISTERED_CODE)) {
        if (IsStartupMessage(message, lParam)) {
          if (wParam == STARTUP_RUN_DELAYED) RunDelayedStart(window);
          else if (wParam == STARTUP_REPEAT_SEEK) RepeatSeek(window, wParam);
          else if (wParam == STARTUP_PLAY_UNLESS_PLAYING) PlayUnlessPlaying();
        }
      } else {
        // The player's own codes, in one switch: any other request costs no more than before.
        switch (lParam) {
          case HC_RESTART:
          case HC_RESTART_SAFE_MODE:
            if (IsRestartRequest(window, lParam)) {
              ClosePath(true);
              closing = true;
            }
            break;
          case HC_PLAYING_FILE_W:
            NoteFileStarted(reinterpret_cast<const wchar_t*>(wParam));
            break;
          case HC_STOP_PLAYING:
            NoteFileStopped(reinterpret_cast<const StopRecord*>(wParam));
            break;
        }
      }
      break;
    case WM_WA_MPEG_EOF:
      NoteFileEnded();
      break;
    case WM_COMMAND:
      // Stop, next and previous: the old file's time, before the player leaves it.
      switch (LOWORD(wParam)) {
        case CMD_STOP:
        case CMD_NEXT:
        case CMD_PREVIOUS:
          NoteOldStateWhole();
          break;
      }
      break;
    case WM_ENDSESSION:
      if (wParam) ClosePath(false);
      else SessionNotEnding();
      break;
    case WM_CLOSE:
      ClosePath(false);
      closing = true;
      break;
  }
  LRESULT result = CallWindowProcW(savedHostProc, window, message, wParam, lParam);
  // The player destroys its main window before the close returns, unless a
  // module refused the quit. After the plug-in's quit nothing resumes.
  if (closing && hookInstalled && IsWindow(window)) CloseRefused();
  if (message == WM_COMMAND && LOWORD(wParam) == CMD_START_OF_LIST) ForceFirstEntry();
  return result;
}

}  // namespace

void InstallMainWindowHook(void) {
  savedHostProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(HostWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MainWindowHook)));
  hookInstalled = savedHostProc != nullptr;
}

void RemoveMainWindowHook(void) {
  HWND window = HostWindow();
  // A window already destroyed holds no chain that could call us.
  if (!hookInstalled || !IsWindow(window)) return;
  hookInstalled = false;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == MainWindowHook) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedHostProc));
    return;
  }
  // Another procedure sits on top and forwards to the hook; cutting it out would
  // break that component, and unloading under it would crash the player.
  KeepModuleLoaded();
}

bool QueueDelayedStart(void) {
  if (!HasStartupMessage()) return false;
  PostHost(StartupMessage(), STARTUP_RUN_DELAYED);
  ReportRunEvent(RUN_START_POSTED);
  return true;
}
