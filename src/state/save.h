// Capturing the playback state and writing it, at the end of a player run and on a timer.
#pragma once
#include <windows.h>

// The one writer of the saved state. `capture` takes the live values from the
// player first; without it the file receives the not-captured markers
// (NOT_CAPTURED_TIME, NOT_CAPTURED_TRACK) and memory keeps its values. A `final`
// save is made once per run and moves the run to its end. Nothing is written
// once the section's removal has turned saving off.
void SaveState(bool capture, bool final);
// Writes the settings as loaded, time and track included, so that a run that
// ends before its restore has run hands the saved state on unchanged.
void SaveLoadedState(bool final);

// The periodic save: a window-less timer of the calling thread, so the ticks
// arrive through that thread's message loop. An interval of 0 or less runs none,
// and neither does a run whose timer has ended.
void StartSaveTimer(void);
void RestartSaveTimer(void);
void StopSaveTimer(void);
