#include "settings.h"

#include <shlwapi.h>

#include "base/host_codes.h"
#include "base/host_info.h"
#include "base/module.h"
#include "base/text.h"
#include "host/requests.h"
#include "run.h"

using namespace corvane;

namespace {
SettingsRecord settings = SETTINGS_DEFAULT;
wchar_t settingsFile[SETTINGS_FILE_CAPACITY];

const size_t NUMBER_TEXT_CAPACITY = 520;

// The profile services take paths of fewer than MAX_PATH characters; a longer
// one makes them write files of garbage names in the current folder. No path
// (the empty text) means no settings file: nothing is read or written.
bool Usable(const wchar_t* file) { return file && file[0]; }
const wchar_t PRIVATE_FILE_TEMPLATE[] = L"%s\\corvane.ini";
const size_t PLACEHOLDER_LENGTH = 2;  // "%s"
// What the template adds to the directory.
const size_t PRIVATE_FILE_SUFFIX_LENGTH = sizeof PRIVATE_FILE_TEMPLATE / sizeof PRIVATE_FILE_TEMPLATE[0] - 1 -
                                          PLACEHOLDER_LENGTH;
}  // namespace

SettingsRecord& Settings(void) { return settings; }
const wchar_t* SettingsFile(void) { return settingsFile; }

void ChooseSettingsFile(void) {
  const wchar_t* directory = GetIniDirectory(HostWindow());
  const wchar_t* args[] = {directory};
  size_t written = FormatTemplate(settingsFile, SETTINGS_FILE_CAPACITY, PRIVATE_FILE_TEMPLATE, args, 1);
  // A cut path names something else, possibly the INI directory itself, which
  // exists; it counts as no private file, and so does an empty directory, which
  // would make the path the root of the current drive. The private file is used
  // only when it already exists; it is never created here.
  bool cut = written != size_t(lstrlenW(directory)) + PRIVATE_FILE_SUFFIX_LENGTH;
  if (!directory[0] || cut || !PathFileExistsW(settingsFile)) {
    TextCopy(settingsFile, SETTINGS_FILE_CAPACITY, GetHostIniFile(HostWindow()));
  }
  if (lstrlenW(settingsFile) >= MAX_PATH) settingsFile[0] = 0;
}

void LoadSettings(void) {
  const wchar_t* file = settingsFile;
  int options = int(settings.OptionFlags);
  ReadSettingNumber(file, L"options", options);
  settings.OptionFlags = DWORD(options);
  ReadSettingNumber(file, L"length", settings.SavedState.length);
  if (settings.SavedState.length == OWN_LIST_LENGTH) settings.SavedState.length = int(AskHost(HC_GET_LIST_LENGTH, 0));
  ReadSettingNumber(file, L"time_pos", settings.SavedState.time_pos);
  ReadSettingNumber(file, L"track", settings.SavedState.track);
  if (settings.SavedState.track == OWN_POSITION_TRACK) {
    settings.SavedState.track = int(AskHost(HC_GET_LIST_POSITION, 0));
  }
  ReadSettingNumber(file, L"interval", settings.interval);
  ReadSettingText(file, L"reg_class", settings.reg_class, REG_CLASS_CAPACITY);
  ReadSettingText(file, L"file_load", settings.file_load, FILE_LOAD_CAPACITY);
  ReadSettingNumber(file, L"save_sel", settings.save_sel);
  ReadSettingNumber(file, L"wma_hack", settings.wma_hack);
  ReadSettingNumber(file, L"use_atf", settings.use_atf);
  ReadSettingNumber(file, L"long_file_minutes", settings.long_file_minutes);
  if (settings.long_file_minutes < LONG_FILE_MINUTES_LEAST) settings.long_file_minutes = LONG_FILE_MINUTES_LEAST;
  if (settings.long_file_minutes > LONG_FILE_MINUTES_MOST) settings.long_file_minutes = LONG_FILE_MINUTES_MOST;
}

void ReadSettingNumber(const wchar_t* file, const wchar_t* key, int& value) {
  if (!Usable(file)) return;
  wchar_t text[NUMBER_TEXT_CAPACITY];
  GetPrivateProfileStringW(SETTINGS_SECTION, key, L"", text, NUMBER_TEXT_CAPACITY, file);
  if (text[0]) value = ParseDecimal(text);
}

void ReadSettingText(const wchar_t* file, const wchar_t* key, wchar_t* buffer, size_t capacity) {
  if (capacity == 0 || !Usable(file)) return;
  // The current text is the default, so a missing key leaves it as it was. The
  // default must not share the buffer the service writes into.
  wchar_t current[FILE_LOAD_CAPACITY];
  TextCopy(current, FILE_LOAD_CAPACITY, buffer);
  GetPrivateProfileStringW(SETTINGS_SECTION, key, current, buffer, DWORD(capacity), file);
  // The service cuts by units: a text that filled the buffer may end in half a
  // surrogate pair, which is no character.
  buffer[WholeCharacters(buffer, capacity - 1)] = 0;
}

void WriteSettingNumber(const wchar_t* file, const wchar_t* key, int value) {
  if (!Usable(file)) return;
  wchar_t text[NUMBER_TEXT_CAPACITY];
  FormatDecimal(text, NUMBER_TEXT_CAPACITY, value);
  WritePrivateProfileStringW(SETTINGS_SECTION, key, text, file);
}

void WriteSettingText(const wchar_t* file, const wchar_t* key, const wchar_t* text) {
  if (!Usable(file)) return;
  WritePrivateProfileStringW(SETTINGS_SECTION, key, text ? text : L"", file);
}

void RemoveSettingKey(const wchar_t* file, const wchar_t* key) {
  if (!Usable(file)) return;
  WritePrivateProfileStringW(SETTINGS_SECTION, key, nullptr, file);
}

// "wa_cur_page" lives in the settings file beside the other keys, whichever file
// that is, so that RemoveSettings takes it away with them.
void CurrentTabSetting(HWND, int message, WPARAM wParam, LPARAM lParam, int) {
  if (message != -1) return;
  if (wParam == 0) {
    int tab = 0;
    ReadSettingNumber(settingsFile, L"wa_cur_page", tab);
    if (lParam) *reinterpret_cast<int*>(lParam) = tab;
  } else if (wParam == 1) {
    // The framework makes this write as it tears down at quit: after the
    // uninstall's removal it would put the section back.
    if (SavingEnabled()) WriteSettingNumber(settingsFile, L"wa_cur_page", int(lParam));
  }
}

void RemoveSettings(void) {
  if (Usable(settingsFile)) WritePrivateProfileStringW(SETTINGS_SECTION, nullptr, nullptr, settingsFile);
}
