#include "settings.h"

namespace {
SettingsRecord settings = {OPTIONS_DEFAULT, {-1, -1, -1}, 0, 0, {0}, {0}, 250, 0};
wchar_t settingsFile[SETTINGS_FILE_CAPACITY];
bool savingEnabled = true;
}  // namespace

SettingsRecord& Settings(void) { return settings; }
const wchar_t* SettingsFile(void) { return settingsFile; }
void ChooseSettingsFile(void) {}
void LoadSettings(void) {}
void RemoveSettings(void) { savingEnabled = false; }
bool SavingEnabled(void) { return savingEnabled; }
