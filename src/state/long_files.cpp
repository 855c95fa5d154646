#include "long_files.h"

#include "base/host_info.h"
#include "base/module.h"
#include "base/pointer.h"
#include "base/text.h"
#include "host/requests.h"
#include "kept.h"
#include "run.h"
#include "settings.h"

using namespace corvane;

namespace {
// A place kept this close to the start is no place: the listener had only begun.
const int LEAST_KEPT_MS = 30000;
// Left this close to its end, the file is as good as heard: it is forgotten.
const int END_MARGIN_MS = 60000;
// Coming back, the listener hears the last seconds again to find the thread.
const int REWIND_MS = 5000;

struct Playing {
  bool tracking;          // a start was seen and the file not yet left
  bool ended;             // the input reported the file's end
  int lengthSeconds;      // 0 or less: not known (a stream)
  int lastTimeMs;         // -1: not seen
  wchar_t path[KEPT_PATH_CAPACITY];
};
Playing playing;
bool loaded;
// The startup sequence's play of the entry it puts back at its saved time is on.
bool restoringStart;
// The last start was that one; AdoptPlayingFile reads it when the hook came too late.
bool lastStartRestored;

bool Active(void) { return loaded && HasOption(OPT_REMEMBER_LONG_FILES) && SavingEnabled() && !FinalSaveMade(); }

void AskLength(void) {
  int seconds = int(AskHost(HC_GET_PLAY_TIME, PLAY_LENGTH_SECONDS));
  if (seconds > 0) playing.lengthSeconds = seconds;
}

// A path the store could not hold whole is not followed: cut, it would be another file.
bool Begin(const wchar_t* path) {
  playing.tracking = false;
  playing.ended = false;
  playing.lengthSeconds = 0;
  playing.lastTimeMs = -1;
  if (!path || !path[0] || size_t(lstrlenW(path)) >= KEPT_PATH_CAPACITY) return false;
  TextCopy(playing.path, KEPT_PATH_CAPACITY, path);
  playing.tracking = true;
  AskLength();
  return true;
}

// Sent from inside the start's notice, where the player honours it.
void JumpToKept(void) {
  int kept = FindKeptPosition(playing.path);
  if (kept < 0) return;
  int to = kept > REWIND_MS ? kept - REWIND_MS : 0;
  AskHost(HC_JUMP_TO_TIME, WPARAM(to));
}

// What leaving at `timeMs` makes of the file's entry: kept, forgotten, or left as it was.
void Settle(int timeMs) {
  playing.tracking = false;
  if (playing.ended) {
    ForgetPosition(playing.path);
    return;
  }
  const int minutes = Settings().long_file_minutes;
  if (playing.lengthSeconds <= 0 || playing.lengthSeconds < minutes * 60 || timeMs < LEAST_KEPT_MS) return;
  // In 64 bits: the player's length in seconds may make more milliseconds than an int holds.
  if (timeMs > LONGLONG(playing.lengthSeconds) * 1000 - END_MARGIN_MS) ForgetPosition(playing.path);
  else KeepPosition(playing.path, timeMs);
}
}  // namespace

bool LongFilesSupported(void) {
  return GetHostVersion(HostWindow()) >= HOST_VERSION_STOP_RECORD && KeptPositionsPossible();
}

void LoadLongFiles(void) {
  if (!HasOption(OPT_REMEMBER_LONG_FILES) || !LongFilesSupported()) return;
  loaded = LoadKeptPositions();
}

void AdoptPlayingFile(void) {
  const bool restored = lastStartRestored;
  lastStartRestored = false;
  if (!Active() || playing.tracking || AskHost(HC_GET_PLAY_STATE, 0) == PLAY_STATE_STOPPED) return;
  WPARAM position = WPARAM(AskHost(HC_GET_LIST_POSITION, 0));
  LRESULT name = AskHost(HC_GET_ENTRY_FILE_W, position);
  if (!IsPointer(ULONG_PTR(name))) return;
  if (Begin(reinterpret_cast<const wchar_t*>(name)) && !restored) JumpToKept();
}

void BeginRestoringStart(void) {
  restoringStart = true;
  lastStartRestored = true;
}

void EndRestoringStart(void) { restoringStart = false; }

void NoteFileStarted(const wchar_t* path) {
  // The player hands over its name; a number is another module's, and names nothing.
  if (!IsPointer(ULONG_PTR(path))) return;
  const bool restored = restoringStart;
  lastStartRestored = restored;
  if (!Active()) return;
  if (Begin(path) && !restored) JumpToKept();
}

void NoteOldStateWhole(void) {
  if (!playing.tracking || !Active()) return;
  int time = int(AskHost(HC_GET_PLAY_TIME, PLAY_TIME_MS));
  if (time >= 0) playing.lastTimeMs = time;
  AskLength();
}

void NoteFileEnded(void) {
  if (!playing.tracking || !Active()) return;
  NoteOldStateWhole();
  playing.ended = true;
}

void NoteFileStopped(const StopRecord* record) {
  // A stop with no start seen (Next while stopped, a failed open) means nothing;
  // nor does one without its record, which the player always hands over.
  if (!playing.tracking || !Active() || !IsPointer(ULONG_PTR(record))) return;
  int time = playing.lastTimeMs;
  if (record->last_time > 0) time = record->last_time;
  else if (record->fullstop == STOP_AT_END_ADVANCING || record->fullstop == STOP_AT_END_OF_LIST) playing.ended = true;
  Settle(time);
  WriteKeptPositions();
}

void LeaveAtClose(void) {
  // Called after the final save: the run's end does not stop this one write.
  if (!loaded || !playing.tracking || !HasOption(OPT_REMEMBER_LONG_FILES) || !SavingEnabled()) return;
  int time = int(AskHost(HC_GET_PLAY_TIME, PLAY_TIME_MS));
  if (time >= 0) playing.lastTimeMs = time;
  AskLength();
  Settle(playing.lastTimeMs);
  WriteKeptPositions();
}
