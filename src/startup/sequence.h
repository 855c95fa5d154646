// The once-per-start restore and autoplay sequence.
#pragma once

// Puts the player back on the saved (or a random, or the first) entry, starts it
// and restores the time and the paused state, all per OptionFlags, with the
// volume at 0 until the posted tail has been handled. Run once per player start.
// Run once per player start; the run counts as started, and a crash resume is
// guarded only when the saved entry was the one handed to the player.
void RunStartupSequence(void);
// The start's posted play, as it runs after the posted seek: Play reaching a
// player that plays restarts its file from 0, so a player that plays by then
// (its own Play after the inits, an earlier plug-in, the listener) plays on.
void PlayUnlessPlaying(void);
// In place of it when the player plays the files the user named on its command
// line: nothing of the saved session is put back, and the run counts as started.
void StandAsideFromStart(void);
// The seek to the saved time is only worth making on the list that was saved:
// same entry choice (neither random nor first) and, when asked for, the same
// length, `length` being the list's length now.
bool SavedTimeApplies(int length);
// A saved time of 0 is the entry's start, and -1 the player's answer while
// stopped: neither is a time to seek to.
inline bool IsTimeToRestore(int timePos) { return timePos > 0; }
// True when the player's current entry is a ".wma" file (any letter case).
bool IsCurrentEntryWma(void);
