#include "sequence.h"

#include "content.h"
#include "message.h"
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

// Posted after the seek; without a message of its own the plug-in can only post
// the player's Play.
void PostPlay(void) {
  if (HasStartupMessage()) PostHost(StartupMessage(), STARTUP_PLAY_UNLESS_PLAYING);
  else PostCommand(HostWindow(), CMD_PLAY);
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
// An empty list whose play brings up the player's open-file dialog, as the saved
// length is compared with it: no list the player counts is that long.
const int DIALOG_LIST_LENGTH = -1;

// What the start does, decided once the list is made and before any of the
// start's own requests goes out.
struct StartPlan {
  // The saved state is used at all: a close that captured nothing under
  // OPT_ONLY_ON_RESTART left nothing to restore.
  bool restores;
  // A stopped player is put on its entry and played: autoplay or a restore, on
  // a list with something on it (or an empty one, whose play brings up the
  // player's open-file dialog), and not after a close while stopped.
  bool plays;
  // The entry put back is the saved one: not none (the marker of a save that
  // captured nothing), nor a random or the first one.
  bool handsOnSavedEntry;
  // The time goes back to the saved one, on the list that was saved.
  bool savedTimeApplies;
  // ... and there is a time to seek to: the play of that entry is the restore's.
  // Without one, a kept place of a long file applies to that play.
  bool seeksSavedTime;
  // No play is posted after the seek: the start is paused, or the player was at the close.
  bool holdsPlay;
};

StartPlan PlanStart(int listLength) {
  const SettingsRecord& s = Settings();
  const bool opensDialog = HasOption(OPT_OPEN_IF_EMPTY) && listLength == 0;
  const bool stoppedAtClose = HasOption(OPT_PLAY_IF_NOT_STOPPED) && HasOption(OPT_WAS_STOPPED);
  const bool somethingToPlay = (listLength != 0 || opensDialog) && !stoppedAtClose;
  StartPlan plan;
  plan.restores = !(HasOption(OPT_ONLY_ON_RESTART) && s.SavedState.track == NOT_CAPTURED_TRACK);
  plan.plays = (HasOption(OPT_AUTOPLAY) || HasOption(OPT_RESTORE_POSITION)) && somethingToPlay;
  plan.handsOnSavedEntry =
      s.SavedState.track != NOT_CAPTURED_TRACK && !HasOption(OPT_RANDOM_FILE) && !HasOption(OPT_START_OF_LIST);
  plan.savedTimeApplies = somethingToPlay && SavedTimeApplies(opensDialog ? DIALOG_LIST_LENGTH : listLength);
  plan.seeksSavedTime = plan.savedTimeApplies && IsTimeToRestore(s.SavedState.time_pos);
  plan.holdsPlay =
      HasOption(OPT_START_PAUSED) || (HasOption(OPT_RESTORE_PAUSED) && HasOption(OPT_WAS_PAUSED));
  return plan;
}

// True when it handed the saved entry to the player (not a random or the first
// one, and not the player's own for want of one).
bool PlaceAndStart(void) {
  SettingsRecord& s = Settings();
  int listLength = int(AskHost(HC_GET_LIST_LENGTH, 0));
  LRESULT savedVolume = AskHost(HC_VOLUME, VOLUME_QUERY);
  AskHost(HC_VOLUME, 0);

  if (HasOption(OPT_LOAD_ON_START)) {
    LoadStartupContent();
    listLength = int(AskHost(HC_GET_LIST_LENGTH, 0));
  }
  if (HasOption(OPT_RANDOMISE_LIST)) {
    // A player without a playlist window answers 0; the command then reaches nothing.
    HWND playlist = reinterpret_cast<HWND>(AskHost(HC_GET_PLAYLIST_WINDOW, 1));
    SendCommand(playlist, CMD_RANDOMISE_LIST);
  }

  const StartPlan plan = PlanStart(listLength);
  bool savedEntryHandedOn = false;
  if (plan.restores) {
    // This start uses the state bits up.
    if (!HasOption(OPT_RESTORE_PAUSED)) ClearOption(OPT_WAS_PAUSED);
    ClearOption(OPT_WAS_STOPPED);

    if (HasOption(OPT_RANDOM_FILE)) PickRandomEntry();
    // After the random pick: the first entry wins when both are set.
    if (HasOption(OPT_START_OF_LIST)) s.SavedState.track = 0;

    if (plan.plays) {
      if (AskHost(HC_GET_PLAY_STATE, 0) == PLAY_STATE_STOPPED) {
        // Started and paused at once; the posted seek and play below follow.
        // The track marker is no position (the player would take it for its
        // first entry): nothing was captured, so the player's own entry stays.
        if (s.SavedState.track != NOT_CAPTURED_TRACK) AskHost(HC_SET_POSITION, WPARAM(s.SavedState.track));
        savedEntryHandedOn = plan.handsOnSavedEntry;
        // The entry put back at its saved time is the restore's: a kept
        // position of its file must not move it a second time.
        if (plan.seeksSavedTime) BeginRestoringStart();
        SendCommand(HostWindow(), CMD_PLAY);
        if (plan.seeksSavedTime) EndRestoringStart();
        if (HasOption(OPT_RESTORE_POSITION)) SendCommand(HostWindow(), CMD_PAUSE);
        else ApplyStartPaused();
      }
      if (HasOption(OPT_RESHUFFLE) && AskHost(HC_GET_SHUFFLE, 0) != 0) {
        AskHost(HC_SET_SHUFFLE, 0);
        AskHost(HC_SET_SHUFFLE, 1);
      }
    }
    ApplyStartPaused();

    if (plan.savedTimeApplies) {
      if (plan.seeksSavedTime) PostHost(HC_JUMP_TO_TIME, WPARAM(s.SavedState.time_pos));
      if (!plan.holdsPlay) PostPlay();
    }
    ClearOption(OPT_WAS_PAUSED);
  }
  // Posted last, so the player handles it after the seek and the play.
  PostHost(HC_VOLUME, WPARAM(savedVolume));
  return savedEntryHandedOn;
}
}  // namespace

void RunStartupSequence(void) {
  ReportRunEvent(RUN_START_RAN);
  SettleResume(PlaceAndStart());
}

void StandAsideFromStart(void) { ReportRunEvent(RUN_START_RAN); }

void PlayUnlessPlaying(void) {
  const LRESULT state = AskHost(HC_GET_PLAY_STATE, 0);
  if (state == PLAY_STATE_STOPPED || state == PLAY_STATE_PAUSED) SendCommand(HostWindow(), CMD_PLAY);
}

bool IsCurrentEntryWma(void) {
  WPARAM position = WPARAM(AskHost(HC_GET_LIST_POSITION, 0));
  const wchar_t* name = reinterpret_cast<const wchar_t*>(AskHost(HC_GET_ENTRY_FILE_W, position));
  if (!name || !name[0]) return false;
  const wchar_t* extension = name + lstrlenW(name) - 1;
  while (extension > name && *extension != L'.') --extension;
  return TextEqualsNoCase(extension, L".wma");
}
