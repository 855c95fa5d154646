// The plug-in's persistent settings: one section of one INI file, loaded once at
// initialisation and afterwards worked on in memory.
#pragma once
#include <windows.h>

// OptionFlags bits. OPT_WAS_PAUSED and OPT_WAS_STOPPED are state bits: only a
// capture sets them and only the startup sequence clears them. Versions before
// OPT_RESUME_AFTER_CRASH or OPT_REMEMBER_LONG_FILES keep those bits, as every bit they have no box for, and
// ignore it.
enum OptionBit : DWORD {
  OPT_AUTOPLAY = 0x1,
  OPT_RESTORE_POSITION = 0x2,
  OPT_RESTORE_PAUSED = 0x4,
  OPT_CHECK_LENGTH = 0x8,
  OPT_WAS_PAUSED = 0x10,
  OPT_RESHUFFLE = 0x20,
  OPT_OPEN_IF_EMPTY = 0x40,
  OPT_RANDOM_FILE = 0x80,
  OPT_START_PAUSED = 0x100,
  OPT_PLAY_IF_NOT_STOPPED = 0x200,
  OPT_WAS_STOPPED = 0x400,
  OPT_DELAY_AUTOPLAY = 0x800,
  OPT_START_OF_LIST = 0x1000,
  OPT_RANDOMISE_LIST = 0x2000,
  OPT_LOAD_ON_START = 0x4000,
  OPT_FORCE_FIRST_TRACK = 0x8000,
  OPT_ONLY_ON_RESTART = 0x10000,
  OPT_RESUME_AFTER_CRASH = 0x20000,
  OPT_REMEMBER_LONG_FILES = 0x40000,
};
const DWORD OPTIONS_DEFAULT = OPT_AUTOPLAY | OPT_RESTORE_POSITION | OPT_CHECK_LENGTH | OPT_RESHUFFLE |
                              OPT_PLAY_IF_NOT_STOPPED | OPT_DELAY_AUTOPLAY;
static_assert(OPTIONS_DEFAULT == 0xA2B, "default options word");

const size_t REG_CLASS_CAPACITY = 128;
const size_t FILE_LOAD_CAPACITY = 1024;
// Either choice fits: the private path (a directory of at most 259 characters
// and the file name) and the player's INI file as its wide answer gives it.
const size_t SETTINGS_FILE_CAPACITY = 520;

struct SavedStateRecord {
  int time_pos;  // milliseconds, or NOT_CAPTURED_TIME
  int track;     // playlist index, NOT_CAPTURED_TRACK or OWN_POSITION_TRACK
  int length;    // playlist length at the last save
};
// Written by a save that captured nothing.
const int NOT_CAPTURED_TIME = -1;
const int NOT_CAPTURED_TRACK = -2;
// The next start takes the player's own position; loading replaces it by that.
const int OWN_POSITION_TRACK = -1;
// The length of the player's list at load stands in; loading replaces it by that.
const int OWN_LIST_LENGTH = -1;

// save_sel: what the periodic save asks the player to save of its own, in the
// order of the options page's list.
enum SaveSelection {
  SAVE_SEL_NOTHING_ELSE = 0,
  SAVE_SEL_PLAYLIST = 1,
  // Any other value, the list's "nothing chosen" (-1) included, asks for this.
  SAVE_SEL_PLAYLIST_AND_SETTINGS = 2,
};

// In-memory settings, named after their keys.
struct SettingsRecord {
  DWORD OptionFlags;
  SavedStateRecord SavedState;
  int interval;  // seconds between periodic saves; 0 none
  int save_sel;  // a SaveSelection
  wchar_t reg_class[REG_CLASS_CAPACITY];
  wchar_t file_load[FILE_LOAD_CAPACITY];
  int wma_hack;  // milliseconds; read, never written
  int use_atf;   // read, never written
  int long_file_minutes;  // the shortest file whose position is kept; read, never written
};

// The wait after the repeated seek of a ".wma" entry, in milliseconds.
const int WMA_HACK_DEFAULT_MS = 250;
// long_file_minutes: files of at least this many minutes have their position
// kept (OPT_REMEMBER_LONG_FILES); a value from the file outside the range is
// taken to its nearer bound.
const int LONG_FILE_MINUTES_DEFAULT = 20;
const int LONG_FILE_MINUTES_LEAST = 1;
const int LONG_FILE_MINUTES_MOST = 600;
// A freshly loaded module's settings, before the file is read.
const SettingsRecord SETTINGS_DEFAULT = {OPTIONS_DEFAULT, {NOT_CAPTURED_TIME, OWN_POSITION_TRACK, OWN_LIST_LENGTH},
                                         0, SAVE_SEL_NOTHING_ELSE, {0}, {0}, WMA_HACK_DEFAULT_MS, 0,
                                         LONG_FILE_MINUTES_DEFAULT};

SettingsRecord& Settings(void);
inline bool HasOption(DWORD bit) { return (Settings().OptionFlags & bit) != 0; }

#define SETTINGS_SECTION L"Corvane"

// The chosen file: "corvane.ini" in the player's INI directory when it exists,
// otherwise the player's own INI file.
const wchar_t* SettingsFile(void);
void ChooseSettingsFile(void);
void LoadSettings(void);

void ReadSettingNumber(const wchar_t* file, const wchar_t* key, int& value);
void ReadSettingText(const wchar_t* file, const wchar_t* key, wchar_t* buffer, size_t capacity);
void WriteSettingNumber(const wchar_t* file, const wchar_t* key, int value);
void WriteSettingText(const wchar_t* file, const wchar_t* key, const wchar_t* text);
// Takes the key's line out of the section.
void RemoveSettingKey(const wchar_t* file, const wchar_t* key);

// The framework's saved-tab exchange (message -1): wParam 0 reads "wa_cur_page"
// of the settings file into *(int*)lParam, wParam 1 writes lParam there unless
// the section's removal has turned saving off (SavingEnabled, run.h).
void CurrentTabSetting(HWND window, int message, WPARAM wParam, LPARAM lParam, int pageIndex);

// Deletes the section. Only the file changes: stopping every later write of it
// for this run is the run's (RUN_SETTINGS_REMOVED), which the uninstall reports.
void RemoveSettings(void);
