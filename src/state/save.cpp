#include "save.h"
void SaveState(bool, bool) {}
void StartSaveTimer(void) {}
void RestartSaveTimer(void) {}
void StopSaveTimer(void) {}
