// Capturing the playback state and writing it, at the end of a player run and on a timer.
#pragma once
#include <windows.h>

void SaveState(bool capture, bool final);

void StartSaveTimer(void);
void RestartSaveTimer(void);
void StopSaveTimer(void);
