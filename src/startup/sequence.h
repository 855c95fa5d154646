// The once-per-start restore and autoplay sequence.
#pragma once

void RunStartupSequence(void);
void ApplyStartPaused(void);
bool IsCurrentEntryWma(void);
