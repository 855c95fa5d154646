// Resuming after a crash (OPT_RESUME_AFTER_CRASH): the periodic save also keeps
// the live playback state in a record of its own, which only a run that ended
// without a close leaves behind, and the next start restores from it once.
#pragma once

// At initialisation, right after LoadSettings: when the last run ended without
// a close after a tick and left a live record, puts that record into the saved
// state for the startup sequence, unless it is the place where the run that
// resumed last crashed again soon after its resume. Uses the record up, also for
// a start that puts nothing back (the player plays files the user named).
void ResumeAfterCrash(void);
// Right after the startup sequence, `restored` when it put the player on the
// saved entry: only then is the resumed place guarded against a crash loop.
void SettleResume(bool restored);
// On a periodic save that wrote the not-captured markers: keeps the live state
// when it changed since the last one kept.
void RecordLiveState(void);
// The end of a run (close, end of the session, restart): no record survives it.
void ClearLiveRecord(void);
