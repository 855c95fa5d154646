#include "long_files.h"

#include "base/host_info.h"
#include "base/module.h"
#include "base/pointer.h"
#include "base/text.h"
#include "host/requests.h"
#include "kept.h"
#include "run.h"
#include "settings.h"
#include "test_seams.h"

using namespace corvane;

namespace {
// A place kept this close to the start is no place: the listener had only begun.
const int LEAST_KEPT_MS = 30000;
// Left this close to its end, the file is as good as heard: it is forgotten.
const int END_MARGIN_MS = 60000;
// A crash loses no more of a hearing than this: the place is written again
// once the file has played this far from the place last written.
const LONGLONG WRITE_EVERY_MS = 60000;
// The follow's own ticks. Each asks the play time once; a time that stood
// still from one tick to the next is a pause, and its place is written then,
// a tick or two into it.
const UINT TICK_MS = 2000;

// Where the file now playing stands for the store.
enum FollowState {
  NOT_FOLLOWED,  // no start seen, or the file was left (and settled)
  FOLLOWING,     // a start was seen, or the file taken up, and the file not yet left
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
  int lengthSeconds;  // 0 or less: not known (a stream, or an input that tells it late)
  int lastTimeMs;     // the time the player last told for it; -1: none yet
  int placeMs;        // the place this hearing last wrote, or where the hearing began
  wchar_t path[KEPT_PATH_CAPACITY];
};
// Zeroed at load: nothing followed, and the next start is the player's.
LongFile file;
bool loaded;
// The option as the follow last took it: at initialisation, then at each
// taking of the options page's boxes.
bool optionTaken;

UINT_PTR tickTimer;
UINT tickPeriod = TICK_MS;
bool tickBusy;

// When the store is worked on: the option is on, the store was loaded (at
// initialisation or when the option was turned on), and the section is there.
// The close path's one write comes after the final save, and says so; every
// other moment is before the run's end.
enum Moment { DURING_THE_RUN, AFTER_THE_FINAL_SAVE };
bool Active(Moment moment = DURING_THE_RUN) {
  return loaded && HasOption(OPT_REMEMBER_LONG_FILES) && SavingEnabled() &&
         (moment == AFTER_THE_FINAL_SAVE || !FinalSaveMade());
}
// The question every moment of a file asks before it touches the file's record.
bool Following(Moment moment = DURING_THE_RUN) { return file.state == FOLLOWING && Active(moment); }

void StartTicks(void) {
  // A run whose timers have ended (the close path under way, the quit made) gets
  // none: its module may be gone before the next tick.
  if (tickTimer || !SaveTimerMayRun()) return;
  tickTimer = SetTimer(nullptr, 0, tickPeriod, OnLongFileTick);
}

void StopTicks(void) {
  if (tickTimer) KillTimer(nullptr, tickTimer);
  tickTimer = 0;
}

void StopFollowing(void) {
  file.state = NOT_FOLLOWED;
  StopTicks();
}

void AskLength(void) {
  int seconds = int(AskHost(HC_GET_PLAY_TIME, PLAY_LENGTH_SECONDS));
  if (seconds > 0) file.lengthSeconds = seconds;
}

// A path the store could not hold whole is not followed: cut, it would be another file.
bool Follow(const wchar_t* path, int startMs, int timeMs) {
  file.state = NOT_FOLLOWED;
  file.lengthSeconds = 0;
  file.lastTimeMs = timeMs;
  file.placeMs = startMs;
  if (!path || !path[0] || size_t(lstrlenW(path)) >= KEPT_PATH_CAPACITY) {
    StopTicks();
    return false;
  }
  TextCopy(file.path, KEPT_PATH_CAPACITY, path);
  file.state = FOLLOWING;
  AskLength();
  StartTicks();
  return true;
}

// The length for the store, 0 when not known; in 64 bits, held to what an int holds.
int LengthMs(void) {
  const LONGLONG ms = LONGLONG(file.lengthSeconds) * 1000;
  return ms <= 0 ? 0 : ms > MAXINT ? MAXINT : int(ms);
}

// Sent from inside the start's notice, where the player honours it.
void JumpToKept(void) {
  int to = FindKeptJump(file.path, LengthMs());
  if (to >= 0 && AskHost(HC_JUMP_TO_TIME, WPARAM(to)) == 0) file.placeMs = to;
}

// The time the player tells now, while it still answers for the file.
void NoteTimeNow(void) {
  int time = int(AskHost(HC_GET_PLAY_TIME, PLAY_TIME_MS));
  if (time >= 0) file.lastTimeMs = time;
  AskLength();
}

bool IsLong(void) {
  const int minutes = Settings().long_file_minutes;
  return file.lengthSeconds > 0 && file.lengthSeconds >= minutes * 60;
}

// Within the end margin of the length the player last told. In 64 bits: the
// player's length in seconds may make more milliseconds than an int holds.
bool AtTheEnd(int timeMs) { return timeMs > LONGLONG(file.lengthSeconds) * 1000 - END_MARGIN_MS; }

void KeepPlace(int timeMs) { KeepPosition(file.path, timeMs, LengthMs()); }

// What leaving at `timeMs` (-1: not known) makes of the file's entry: kept,
// forgotten, or left as it was. Only the time tells a real end: an input that
// gave up part-way, or a share that dropped, ends the file far from its length,
// and the place where it stopped is kept. The file is followed no longer.
void Settle(int timeMs) {
  StopFollowing();
  if (!IsLong() || timeMs < LEAST_KEPT_MS) return;
  if (AtTheEnd(timeMs)) ForgetPosition(file.path);
  else KeepPlace(timeMs);
}

// The playing file taken up now, as if its start had been seen: the player
// names it by its entry, and its time is where the hearing begins.
void TakeUpPlayingFile(bool jump) {
  if (!Active() || Following() || AskHost(HC_GET_PLAY_STATE, 0) == PLAY_STATE_STOPPED) return;
  WPARAM position = WPARAM(AskHost(HC_GET_LIST_POSITION, 0));
  LRESULT name = AskHost(HC_GET_ENTRY_FILE_W, position);
  if (!IsPointer(ULONG_PTR(name))) return;
  const int time = int(AskHost(HC_GET_PLAY_TIME, PLAY_TIME_MS));
  if (Follow(reinterpret_cast<const wchar_t*>(name), time > 0 ? time : 0, time) && jump) JumpToKept();
}
}  // namespace

bool LongFilesSupported(void) {
  return GetHostVersion(HostWindow()) >= HOST_VERSION_STOP_RECORD && KeptPositionsPossible();
}

namespace {
// The option as the settings hold it, on a player and system that can follow files.
bool OptionWanted(void) { return HasOption(OPT_REMEMBER_LONG_FILES) && LongFilesSupported(); }
}  // namespace

void LoadLongFiles(void) {
  optionTaken = OptionWanted();
  if (!optionTaken) return;
  loaded = LoadKeptPositions();
}

void TakeLongFilesOption(void) {
  const bool on = OptionWanted();
  if (on == optionTaken) return;
  optionTaken = on;
  // Off: not one more read or write; the store stays as it is on disk.
  if (!on) {
    StopFollowing();
    return;
  }
  // A run that has ended loads nothing more.
  if (!SavingEnabled() || FinalSaveMade()) return;
  if (!loaded) loaded = LoadKeptPositions();
  // The file playing now is already under way: no jump for it.
  TakeUpPlayingFile(false);
}

void AdoptPlayingFile(void) {
  const bool restored = file.start != START_OF_THE_PLAYER;
  // Read once: a later start is the player's unless the restore makes it.
  if (file.start == START_OF_THE_RESTORE) file.start = START_OF_THE_PLAYER;
  TakeUpPlayingFile(!restored);
}

void FollowPlayingFileAgain(void) { TakeUpPlayingFile(false); }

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
  // At a start the time is 0; nothing has been told of it yet.
  if (Follow(path, 0, -1) && !restored) JumpToKept();
}

void NoteOldStateWhole(void) {
  if (!Following()) return;
  NoteTimeNow();
}

void NoteFileEnded(void) {
  // The time at the end decides whether it was one (NoteFileStopped settles it).
  if (!Following()) return;
  NoteTimeNow();
}

void NoteFileStopped(const StopRecord* record) {
  // A stop with no start seen (Next while stopped, a failed open) means nothing;
  // nor does one without its record, which the player always hands over.
  if (!Following() || !IsPointer(ULONG_PTR(record))) return;
  // At a file's end the record carries 0: the time told last stands for it.
  Settle(record->last_time > 0 ? record->last_time : file.lastTimeMs);
  WriteKeptPositions();
}

void LeaveAtClose(void) {
  // The run's end does not stop this one write: the kept positions go with the final save.
  if (!Following(AFTER_THE_FINAL_SAVE)) {
    StopTicks();
    return;
  }
  NoteTimeNow();
  Settle(file.lastTimeMs);
  WriteKeptPositions();
}

void QuitLongFiles(void) { StopTicks(); }

void CALLBACK OnLongFileTick(HWND, UINT, UINT_PTR, DWORD) {
  if (!Following()) {
    StopTicks();
    return;
  }
  // A player request answered with a message loop of its own can deliver the
  // next tick inside this one.
  if (tickBusy) return;
  tickBusy = true;
  const int time = int(AskHost(HC_GET_PLAY_TIME, PLAY_TIME_MS));
  // Stopped (-1): the stop notice that comes with it settles the file.
  if (time >= 0 && Following()) {
    // An input that did not know the length at the start may know it now.
    if (file.lengthSeconds <= 0) AskLength();
    const bool paused = time == file.lastTimeMs;
    file.lastTimeMs = time;
    const LONGLONG moved = LONGLONG(time) - file.placeMs;
    const bool due = moved >= WRITE_EVERY_MS || moved <= -WRITE_EVERY_MS || (paused && moved != 0);
    // The first seconds and the end margin are never written: a crash there
    // keeps the place written before, and only a real end forgets the file.
    if (due && IsLong() && time >= LEAST_KEPT_MS && !AtTheEnd(time)) {
      KeepPlace(time);
      WriteKeptPositions();
      file.placeMs = time;
    }
  }
  tickBusy = false;
}

UINT_PTR LongFileTimer(void) { return tickTimer; }

void SetLongFileTickPeriod(UINT ms) { tickPeriod = ms ? ms : TICK_MS; }

void ResetLongFiles(void) {
  StopTicks();
  file = LongFile();
  loaded = optionTaken = tickBusy = false;
}
