#include "long_files.h"

#include "base/host_info.h"
#include "base/module.h"
#include "base/pointer.h"
#include "base/text.h"
#include "host/requests.h"
#include "kept.h"
#include "run.h"
#include "settings.h"

namespace {
// A place kept this close to the start is no place: the listener had only begun.
const int LEAST_KEPT_MS = 30000;
// Left this close to its end, the file is as good as heard: it is forgotten.
const int END_MARGIN_MS = 60000;
// Coming back, the listener hears the last seconds again to find the thread.
const int REWIND_MS = 5000;

// Where the file now playing stands for the store.
enum FollowState {
  NOT_FOLLOWED,     // no start seen, or the file was left (and settled)
  FOLLOWING,        // a start was seen and the file not yet left
  FOLLOWED_TO_END,  // as FOLLOWING, and the input reported the file's end
};
// Whose start the file now playing had. A start that is the restore's own gets
// no jump: the restore put the entry back at its saved time already.
enum StartOrigin {
  START_OF_THE_PLAYER,  // the player's or the listener's: a kept position applies
  RESTORE_UNDER_WAY,    // the startup sequence's play of the entry it puts back is on:
                        // a start now is the restore's
  START_OF_THE_RESTORE, // the last start was that play's; AdoptPlayingFile reads it
                        // when the hook came too late to see it
};

// The one long file of the moment, and everything known of it.
struct LongFile {
  FollowState state;
  StartOrigin start;
  int lengthSeconds;  // 0 or less: not known (a stream)
  int lastTimeMs;     // -1: not seen
  wchar_t path[KEPT_PATH_CAPACITY];
};
// Zeroed at load: nothing followed, and the next start is the player's.
LongFile file;
bool loaded;

// When the store is worked on: the option was on at initialisation and is now,
// and the section is there. The close path's one write comes after the final
// save, and says so; every other moment is before the run's end.
enum Moment { DURING_THE_RUN, AFTER_THE_FINAL_SAVE };
bool Active(Moment moment = DURING_THE_RUN) {
  return loaded && HasOption(OPT_REMEMBER_LONG_FILES) && SavingEnabled() &&
         (moment == AFTER_THE_FINAL_SAVE || !FinalSaveMade());
}
// The question every moment of a file asks before it touches the file's record.
bool Following(Moment moment = DURING_THE_RUN) { return file.state != NOT_FOLLOWED && Active(moment); }

void AskLength(void) {
  int seconds = int(AskHost(HC_GET_PLAY_TIME, PLAY_LENGTH_SECONDS));
  if (seconds > 0) file.lengthSeconds = seconds;
}

// A path the store could not hold whole is not followed: cut, it would be another file.
bool Follow(const wchar_t* path) {
  file.state = NOT_FOLLOWED;
  file.lengthSeconds = 0;
  file.lastTimeMs = -1;
  if (!path || !path[0] || size_t(lstrlenW(path)) >= KEPT_PATH_CAPACITY) return false;
  TextCopy(file.path, KEPT_PATH_CAPACITY, path);
  file.state = FOLLOWING;
  AskLength();
  return true;
}

// Sent from inside the start's notice, where the player honours it.
void JumpToKept(void) {
  int kept = FindKeptPosition(file.path);
  if (kept < 0) return;
  int to = kept > REWIND_MS ? kept - REWIND_MS : 0;
  AskHost(HC_JUMP_TO_TIME, WPARAM(to));
}

// The time the player tells now, while it still answers for the file.
void NoteTimeNow(void) {
  int time = int(AskHost(HC_GET_PLAY_TIME, PLAY_TIME_MS));
  if (time >= 0) file.lastTimeMs = time;
  AskLength();
}

// What leaving at `timeMs` makes of the file's entry: kept, forgotten, or left
// as it was. The file is followed no longer.
void Settle(int timeMs) {
  const bool playedToEnd = file.state == FOLLOWED_TO_END;
  file.state = NOT_FOLLOWED;
  if (playedToEnd) {
    ForgetPosition(file.path);
    return;
  }
  const int minutes = Settings().long_file_minutes;
  if (file.lengthSeconds <= 0 || file.lengthSeconds < minutes * 60 || timeMs < LEAST_KEPT_MS) return;
  // In 64 bits: the player's length in seconds may make more milliseconds than an int holds.
  if (timeMs > LONGLONG(file.lengthSeconds) * 1000 - END_MARGIN_MS) ForgetPosition(file.path);
  else KeepPosition(file.path, timeMs);
}
}  // namespace

bool LongFilesSupported(void) {
  return GetHostVersion(HostWindow()) >= HOST_VERSION_STOP_RECORD && KeptPositionsPossible();
}

void LoadLongFiles(void) {
  if (!HasOption(OPT_REMEMBER_LONG_FILES) || !LongFilesSupported()) return;
  loaded = LoadKeptPositions();
}

namespace {
// The file the player plays now, when no start of it was seen.
bool FollowPlayingEntry(void) {
  if (!Active() || Following() || AskHost(HC_GET_PLAY_STATE, 0) == PLAY_STATE_STOPPED) return false;
  WPARAM position = WPARAM(AskHost(HC_GET_LIST_POSITION, 0));
  LRESULT name = AskHost(HC_GET_ENTRY_FILE_W, position);
  return IsPointer(ULONG_PTR(name)) && Follow(reinterpret_cast<const wchar_t*>(name));
}
}  // namespace

void AdoptPlayingFile(void) {
  const bool restored = file.start != START_OF_THE_PLAYER;
  // Read once: a later start is the player's unless the restore makes it.
  if (file.start == START_OF_THE_RESTORE) file.start = START_OF_THE_PLAYER;
  if (FollowPlayingEntry() && !restored) JumpToKept();
}

void FollowPlayingFileAgain(void) { FollowPlayingEntry(); }

void BeginRestoringStart(void) { file.start = RESTORE_UNDER_WAY; }

void EndRestoringStart(void) {
  if (file.start == RESTORE_UNDER_WAY) file.start = START_OF_THE_RESTORE;
}

void NoteFileStarted(const wchar_t* path) {
  // The player hands over its name; a number is another module's, and names nothing.
  if (!IsPointer(ULONG_PTR(path))) return;
  const bool restored = file.start == RESTORE_UNDER_WAY;
  if (!restored) file.start = START_OF_THE_PLAYER;
  if (!Active()) return;
  if (Follow(path) && !restored) JumpToKept();
}

void NoteOldStateWhole(void) {
  if (!Following()) return;
  NoteTimeNow();
}

void NoteFileEnded(void) {
  if (!Following()) return;
  NoteTimeNow();
  file.state = FOLLOWED_TO_END;
}

void NoteFileStopped(const StopRecord* record) {
  // A stop with no start seen (Next while stopped, a failed open) means nothing;
  // nor does one without its record, which the player always hands over.
  if (!Following() || !IsPointer(ULONG_PTR(record))) return;
  int time = file.lastTimeMs;
  if (record->last_time > 0) time = record->last_time;
  else if (record->fullstop == STOP_AT_END_ADVANCING || record->fullstop == STOP_AT_END_OF_LIST) {
    file.state = FOLLOWED_TO_END;
  }
  Settle(time);
  WriteKeptPositions();
}

void LeaveAtClose(void) {
  // The run's end does not stop this one write: the kept positions go with the final save.
  if (!Following(AFTER_THE_FINAL_SAVE)) return;
  NoteTimeNow();
  Settle(file.lastTimeMs);
  WriteKeptPositions();
}
