#include "save.h"

#include "base/host_codes.h"
#include "host/requests.h"
#include "resume.h"
#include "run.h"
#include "settings.h"
#include "state_bits.h"
#include "test_seams.h"

namespace {
UINT_PTR saveTimer;
bool saveTimerBusy;

const DWORD STATE_BITS = OPT_WAS_PAUSED | OPT_WAS_STOPPED;

// The argument the player expects with its own save requests.
const WPARAM HOST_SAVE_ARGUMENT = 2;

void CaptureState(SettingsRecord& s) {
  if (HasOption(OPT_RESTORE_POSITION)) {
    s.SavedState.time_pos = int(AskHost(HC_GET_PLAY_TIME, 0));
    s.SavedState.length = int(AskHost(HC_GET_LIST_LENGTH, 0));
    CaptureStateBits([] { return AskHost(HC_GET_PLAY_STATE, 0); });
  }
  // Without OPT_ONLY_ON_RESTART the next start takes the player's own position.
  s.SavedState.track = HasOption(OPT_ONLY_ON_RESTART) ? int(AskHost(HC_GET_LIST_POSITION, 0)) : OWN_POSITION_TRACK;
}

void WriteState(int timePos, int track) {
  const SettingsRecord& s = Settings();
  const wchar_t* file = SettingsFile();
  WriteSettingNumber(file, L"options", int(s.OptionFlags));
  WriteSettingNumber(file, L"length", s.SavedState.length);
  WriteSettingNumber(file, L"time_pos", timePos);
  WriteSettingNumber(file, L"track", track);
  WriteSettingNumber(file, L"interval", s.interval);
  WriteSettingText(file, L"reg_class", s.reg_class);
  WriteSettingText(file, L"file_load", s.file_load);
  WriteSettingNumber(file, L"save_sel", s.save_sel);
}
}  // namespace

void SaveState(bool capture, bool final) {
  if (!SavingEnabled()) return;
  if (final && FinalSaveMade()) return;
  SettingsRecord& s = Settings();
  // A save that ends nothing writes the player's state of its moment and leaves
  // the bits as they were: paused at a tick or at a cancelled end of session,
  // the player may be playing when the run really ends.
  const DWORD bitsBefore = s.OptionFlags & STATE_BITS;
  if (capture) CaptureState(s);
  WriteState(capture ? s.SavedState.time_pos : NOT_CAPTURED_TIME,
             capture ? s.SavedState.track : NOT_CAPTURED_TRACK);
  if (!final) s.OptionFlags = (s.OptionFlags & ~STATE_BITS) | bitsBefore;
  if (final) ReportRunEvent(RUN_FINAL_SAVE_MADE);
}

void SaveLoadedState(bool final) {
  if (!SavingEnabled()) return;
  if (final && FinalSaveMade()) return;
  const SettingsRecord& s = Settings();
  WriteState(s.SavedState.time_pos, s.SavedState.track);
  if (final) ReportRunEvent(RUN_FINAL_SAVE_MADE);
}

UINT SaveTimerPeriod(int interval) {
  if (interval <= 0) return 0;
  // interval * 1000 overflows 32 bits above 2147483 seconds.
  const unsigned long long ms = (unsigned long long)interval * 1000u;
  if (ms > USER_TIMER_MAXIMUM) return USER_TIMER_MAXIMUM;
  if (ms < USER_TIMER_MINIMUM) return USER_TIMER_MINIMUM;
  return UINT(ms);
}

UINT_PTR SaveTimer(void) { return saveTimer; }

void StartSaveTimer(void) {
  if (saveTimer || !SaveTimerMayRun()) return;
  UINT period = SaveTimerPeriod(Settings().interval);
  if (!period) return;
  saveTimer = SetTimer(nullptr, 0, period, OnSaveTimer);
}

void StopSaveTimer(void) {
  if (saveTimer) KillTimer(nullptr, saveTimer);
  saveTimer = 0;
}

void RestartSaveTimer(void) {
  StopSaveTimer();
  StartSaveTimer();
}

void CALLBACK OnSaveTimer(HWND, UINT, UINT_PTR, DWORD) {
  // A player request answered with a message loop of its own can deliver the
  // next tick inside this one.
  if (saveTimerBusy) return;
  saveTimerBusy = true;
  // The reverse of the close path's rule: by default a periodic save writes the
  // markers and only the close captures.
  SaveState(HasOption(OPT_ONLY_ON_RESTART), false);
  // The markers keep no position; the live record keeps it for a start after a crash.
  if (!HasOption(OPT_ONLY_ON_RESTART)) RecordLiveState();
  // The player's own saves are asked for even after the section was removed.
  int sel = Settings().save_sel;
  if (sel == SAVE_SEL_PLAYLIST) AskHost(HC_SAVE_PLAYLIST, HOST_SAVE_ARGUMENT);
  else if (sel != SAVE_SEL_NOTHING_ELSE) AskHost(HC_SAVE_PLAYLIST_AND_SETTINGS, HOST_SAVE_ARGUMENT);
  saveTimerBusy = false;
}
