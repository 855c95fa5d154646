#include "sequence.h"
void RunStartupSequence(void) {}
void ApplyStartPaused(void) {}
bool IsCurrentEntryWma(void) { return false; }
