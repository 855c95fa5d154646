#include "resume.h"

#include "base/host_codes.h"
#include "host/requests.h"
#include "live_record.h"
#include "run.h"
#include "settings.h"
#include "state_bits.h"

namespace {
// Older versions ignore both keys.
const wchar_t LIVE_KEY[] = L"live_state";
// The record the last resume came from, kept until a close or until playback
// has gone past it: a crash there again is a crash loop. Written only once the
// start has put the player back there.
const wchar_t RESUMED_KEY[] = L"resumed_from";

// Play on the entry of a resume for this long and a crash there is no longer
// taken for the same crash.
const int LOOP_WINDOW_MS = 30000;

// No value read from a file holds a line break: the key is missing.
const wchar_t MISSING[] = L"\n";

LiveRecord lastKept;
bool keptThisRun;
// What the file holds, not where the run stands: the run's end (ClearLiveRecord)
// and the removal of the section (SavingEnabled) come from the run.
LiveRecord resumedFrom;
// The resumed_from key holds a record this run has read or written.
bool guarding;
// One of the two keys is in the file, from this run or an earlier one.
bool keysInFile;
// The record this start resumes from, until the startup sequence has run.
LiveRecord resuming;
bool resumePending;

bool ReadRecordKey(const wchar_t* key, LiveRecord& record, bool& present) {
  wchar_t text[LIVE_RECORD_TEXT_CAPACITY];
  text[0] = MISSING[0];
  text[1] = 0;
  ReadSettingText(SettingsFile(), key, text, LIVE_RECORD_TEXT_CAPACITY);
  present = !(text[0] == MISSING[0] && text[1] == 0);
  return present && ParseLiveRecord(text, record);
}

void WriteRecordKey(const wchar_t* key, const LiveRecord& record) {
  wchar_t text[LIVE_RECORD_TEXT_CAPACITY];
  FormatLiveRecord(text, LIVE_RECORD_TEXT_CAPACITY, record);
  WriteSettingText(SettingsFile(), key, text);
  keysInFile = true;
}

// The place a resume started from: the same entry of a list of the same
// length, within the window. An index alone names another entry on another list.
bool NearResume(const LiveRecord& from, const LiveRecord& now) {
  return now.track == from.track && now.length == from.length && now.time_pos >= from.time_pos - LOOP_WINDOW_MS &&
         now.time_pos <= from.time_pos + LOOP_WINDOW_MS;
}

// Playback got safely beyond the place: another entry, another list, or well
// after it. Playing the entry again from its start towards the place keeps the guard.
bool PastResume(const LiveRecord& from, const LiveRecord& now) {
  return now.track != from.track || now.length != from.length || now.time_pos > from.time_pos + LOOP_WINDOW_MS;
}

// The state goes to the saved state under the rules of a capture at close.
void UseRecord(const LiveRecord& live) {
  SettingsRecord& s = Settings();
  s.SavedState.track = live.track;
  if (!HasOption(OPT_RESTORE_POSITION)) return;
  s.SavedState.time_pos = live.time_pos;
  s.SavedState.length = live.length;
  CaptureStateBits([&live] { return LRESULT(live.state); });
}
}  // namespace

void ResumeAfterCrash(void) {
  LiveRecord live, from;
  bool livePresent = false, fromPresent = false;
  bool liveValid = ReadRecordKey(LIVE_KEY, live, livePresent);
  guarding = ReadRecordKey(RESUMED_KEY, from, fromPresent);
  if (guarding) resumedFrom = from;
  keysInFile = livePresent || fromPresent;
  if (!HasOption(OPT_RESUME_AFTER_CRASH) || !livePresent) return;
  // Used once, whatever this start makes of it; a half-written one is no record.
  RemoveSettingKey(SettingsFile(), LIVE_KEY);
  const SavedStateRecord& saved = Settings().SavedState;
  bool endedAfterTick = saved.track == NOT_CAPTURED_TRACK && saved.time_pos == NOT_CAPTURED_TIME;
  if (!liveValid || !endedAfterTick) return;
  // The resumed place crashed again: this start does what it would without the
  // record. The guard stays, so the place is not replayed after a further crash there.
  if (guarding && NearResume(resumedFrom, live)) return;
  UseRecord(live);
  resuming = live;
  resumePending = true;
}

void SettleResume(bool restored) {
  if (!resumePending) return;
  resumePending = false;
  // A start that put the player elsewhere (or nowhere) has nothing to guard: a
  // crash at the record's place later is not this resume's doing. Nor may a
  // start that comes after the run's end or the section's removal write.
  if (!restored || !SavingEnabled() || FinalSaveMade()) return;
  WriteRecordKey(RESUMED_KEY, resuming);
  resumedFrom = resuming;
  guarding = true;
}

void RecordLiveState(void) {
  if (!HasOption(OPT_RESUME_AFTER_CRASH) || !SavingEnabled()) return;
  LiveRecord now = {int(AskHost(HC_GET_LIST_POSITION, 0)), int(AskHost(HC_GET_PLAY_TIME, 0)),
                    int(AskHost(HC_GET_LIST_LENGTH, 0)), int(AskHost(HC_GET_PLAY_STATE, 0))};
  if (guarding && PastResume(resumedFrom, now)) {
    RemoveSettingKey(SettingsFile(), RESUMED_KEY);
    guarding = false;
  }
  if (keptThisRun && SameLiveRecord(now, lastKept)) return;
  WriteRecordKey(LIVE_KEY, now);
  lastKept = now;
  keptThisRun = true;
}

void ClearLiveRecord(void) {
  if (!keysInFile || !SavingEnabled()) return;
  RemoveSettingKey(SettingsFile(), LIVE_KEY);
  RemoveSettingKey(SettingsFile(), RESUMED_KEY);
  keysInFile = false;
  guarding = false;
  // The file holds no record now: a tick of a run that goes on keeps one again,
  // whether or not the state changed.
  keptThisRun = false;
}
