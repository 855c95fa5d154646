#include "sequence.h"

#include "content.h"
#include "base/host_codes.h"
#include "base/module.h"
#include "base/text.h"
#include "host/requests.h"
#include "state/long_files.h"
#include "state/resume.h"
#include "state/run.h"
#include "state/settings.h"

using namespace corvane;

namespace {
void ClearOption(DWORD bit) { Settings().OptionFlags &= ~bit; }

// Shuffle on for one next-entry command moves the player to a random entry.
void PickRandomEntry(void) {
  bool shuffleForced = false;
  if (AskHost(HC_GET_SHUFFLE, 0) == 0) {
    AskHost(HC_SET_SHUFFLE, 1);
    shuffleForced = true;
  }
  SendCommand(HostWindow(), CMD_NEXT);
  if (shuffleForced) AskHost(HC_SET_SHUFFLE, 0);
  Settings().SavedState.track = int(AskHost(HC_GET_LIST_POSITION, 0));
}

// Pauses when autoplay starts paused and the player is not paused already.
void ApplyStartPaused(void) {
  if (HasOption(OPT_AUTOPLAY) && HasOption(OPT_START_PAUSED) &&
      AskHost(HC_GET_PLAY_STATE, 0) != PLAY_STATE_PAUSED) {
    SendCommand(HostWindow(), CMD_PAUSE);
  }
}
}  // namespace

bool SavedTimeApplies(int length) {
  const SettingsRecord& s = Settings();
  return HasOption(OPT_RESTORE_POSITION) && length != 0 && !HasOption(OPT_RANDOM_FILE) &&
         !HasOption(OPT_START_OF_LIST) && (!HasOption(OPT_CHECK_LENGTH) || length == s.SavedState.length);
}

namespace {
// True when it handed the saved entry to the player (not a random or the first
// one, and not the player's own for want of one).
bool PlaceAndStart(void) {
  SettingsRecord& s = Settings();
  int length = int(AskHost(HC_GET_LIST_LENGTH, 0));
  LRESULT savedVolume = AskHost(HC_VOLUME, VOLUME_QUERY);
  bool holdPlay = false;
  bool savedEntrySet = false;
  AskHost(HC_VOLUME, 0);

  if (HasOption(OPT_LOAD_ON_START)) {
    LoadStartupContent();
    length = int(AskHost(HC_GET_LIST_LENGTH, 0));
  }
  if (HasOption(OPT_RANDOMISE_LIST)) {
    // A player without a playlist window answers 0; the command then reaches nothing.
    HWND playlist = reinterpret_cast<HWND>(AskHost(HC_GET_PLAYLIST_WINDOW, 1));
    SendCommand(playlist, CMD_RANDOMISE_LIST);
  }
  // An empty list counts as non-empty so that play is still sent: the player
  // answers play on an empty list with its open-file dialog.
  if (HasOption(OPT_OPEN_IF_EMPTY) && length == 0) length = -1;

  // A close while restoring only on restart left nothing to restore.
  if (!(HasOption(OPT_ONLY_ON_RESTART) && s.SavedState.track == NOT_CAPTURED_TRACK)) {
    if (!HasOption(OPT_RESTORE_PAUSED)) ClearOption(OPT_WAS_PAUSED);
    if (HasOption(OPT_PLAY_IF_NOT_STOPPED) && HasOption(OPT_WAS_STOPPED)) length = 0;
    ClearOption(OPT_WAS_STOPPED);
    if (HasOption(OPT_START_PAUSED) || HasOption(OPT_WAS_PAUSED)) holdPlay = true;

    if (HasOption(OPT_RANDOM_FILE)) PickRandomEntry();
    // After the random pick: the first entry wins when both are set.
    if (HasOption(OPT_START_OF_LIST)) s.SavedState.track = 0;

    if ((HasOption(OPT_AUTOPLAY) || HasOption(OPT_RESTORE_POSITION)) && length != 0) {
      if (AskHost(HC_GET_PLAY_STATE, 0) == PLAY_STATE_STOPPED) {
        // Started and paused at once; the posted seek and play below follow.
        // The track marker is no position (the player would take it for its
        // first entry): nothing was captured, so the player's own entry stays.
        if (s.SavedState.track != NOT_CAPTURED_TRACK) {
          AskHost(HC_SET_POSITION, WPARAM(s.SavedState.track));
          savedEntrySet = !HasOption(OPT_RANDOM_FILE) && !HasOption(OPT_START_OF_LIST);
        }
        // The entry put back at its saved time is the restore's: a kept
        // position of its file must not move it a second time.
        const bool restoring = s.SavedState.time_pos != 0 && SavedTimeApplies(length);
        if (restoring) BeginRestoringStart();
        SendCommand(HostWindow(), CMD_PLAY);
        if (restoring) EndRestoringStart();
        if (HasOption(OPT_RESTORE_POSITION)) SendCommand(HostWindow(), CMD_PAUSE);
        else ApplyStartPaused();
      }
      if (HasOption(OPT_RESHUFFLE) && AskHost(HC_GET_SHUFFLE, 0) != 0) {
        AskHost(HC_SET_SHUFFLE, 0);
        AskHost(HC_SET_SHUFFLE, 1);
      }
    }
    ApplyStartPaused();

    if (SavedTimeApplies(length)) {
      if (s.SavedState.time_pos != 0) PostHost(HC_JUMP_TO_TIME, WPARAM(s.SavedState.time_pos));
      if (!holdPlay) PostCommand(HostWindow(), CMD_PLAY);
    }
    ClearOption(OPT_WAS_PAUSED);
  }
  // Posted last, so the player handles it after the seek and the play.
  PostHost(HC_VOLUME, WPARAM(savedVolume));
  return savedEntrySet;
}
}  // namespace

void RunStartupSequence(void) {
  ReportRunEvent(RUN_START_RAN);
  SettleResume(PlaceAndStart());
}

bool IsCurrentEntryWma(void) {
  WPARAM position = WPARAM(AskHost(HC_GET_LIST_POSITION, 0));
  const wchar_t* name = reinterpret_cast<const wchar_t*>(AskHost(HC_GET_ENTRY_FILE_W, position));
  if (!name || !name[0]) return false;
  const wchar_t* extension = name + lstrlenW(name) - 1;
  while (extension > name && *extension != L'.') --extension;
  return TextEqualsNoCase(extension, L".wma");
}
