#include "dialog.h"

#include <commctrl.h>
#include <iterator>

#include "base/text.h"
#include "build_date.h"
#include "host/lang.h"
#include "load_entry.h"
#include "resources/resource.h"
#include "run_entry.h"
#include "state/long_files.h"
#include "state/run.h"
#include "state/save.h"
#include "state/settings.h"

using namespace corvane;

namespace {
// On from the end of the spin control's set-up until the tab is destroyed:
// setting the spin control changes the interval field, which must not restart
// the save timer.
bool pageReady;
// Setting an edit's text when the tab opens raises one change notification;
// the first one after opening only arms the edit.
bool classEditArmed;
bool loadEditArmed;

struct OptionBox {
  int control;
  DWORD bit;
};
// Every check box with its bit. OPT_WAS_PAUSED, OPT_WAS_STOPPED and the bits
// above OPT_REMEMBER_LONG_FILES have no box and are never touched here.
const OptionBox optionBoxes[] = {
    {IDC_AUTOPLAY, OPT_AUTOPLAY},
    {IDC_RESTORE_POSITION, OPT_RESTORE_POSITION},
    {IDC_RESTORE_PAUSED, OPT_RESTORE_PAUSED},
    {IDC_CHECK_LENGTH, OPT_CHECK_LENGTH},
    {IDC_RESHUFFLE, OPT_RESHUFFLE},
    {IDC_OPEN_IF_EMPTY, OPT_OPEN_IF_EMPTY},
    {IDC_RANDOM_FILE, OPT_RANDOM_FILE},
    {IDC_START_PAUSED, OPT_START_PAUSED},
    {IDC_PLAY_IF_NOT_STOPPED, OPT_PLAY_IF_NOT_STOPPED},
    {IDC_DELAY_AUTOPLAY, OPT_DELAY_AUTOPLAY},
    {IDC_START_OF_LIST, OPT_START_OF_LIST},
    {IDC_RANDOMISE_LIST, OPT_RANDOMISE_LIST},
    {IDC_LOAD_ON_START, OPT_LOAD_ON_START},
    {IDC_FORCE_FIRST_TRACK, OPT_FORCE_FIRST_TRACK},
    {IDC_ONLY_ON_RESTART, OPT_ONLY_ON_RESTART},
    {IDC_RESUME_AFTER_CRASH, OPT_RESUME_AFTER_CRASH},
    {IDC_REMEMBER_LONG_FILES, OPT_REMEMBER_LONG_FILES},
};

// Controls that the enabling rules switch together.
const int restoreDetails[] = {IDC_RESTORE_PAUSED, IDC_CHECK_LENGTH, IDC_RESHUFFLE};
const int autoplayDetails[] = {IDC_OPEN_IF_EMPTY, IDC_START_PAUSED, IDC_PLAY_IF_NOT_STOPPED, IDC_DELAY_AUTOPLAY,
                               IDC_ONLY_ON_RESTART};
// Each of these picks the entry to start with, which the position restore cannot follow.
const int positionOverrides[] = {IDC_RANDOM_FILE, IDC_START_OF_LIST, IDC_RANDOMISE_LIST};
const int loadControls[] = {IDC_LOAD_TEXT, IDC_LOAD_BROWSE, IDC_LOAD_CLEAR};
const int classControls[] = {IDC_CLASS_NAME, IDC_CLASS_NAME_LABEL};
// What only the periodic save does: they mean nothing at an interval of 0.
const int periodicSaveControls[] = {IDC_SAVE_SELECTION, IDC_RESUME_AFTER_CRASH};

// In the order of save_sel's values: the list's index is the setting.
const int saveChoices[] = {IDS_SAVE_NOTHING_ELSE, IDS_SAVE_PLAYLIST, IDS_SAVE_PLAYLIST_AND_SETTINGS};
static_assert(std::size(saveChoices) == SAVE_SEL_PLAYLIST_AND_SETTINGS + 1, "one choice a value");

const WORD INTERVAL_MAXIMUM = 1800;  // seconds

// The about text names the project, not a person; the build date is the
// commit's, so that a rebuild of one commit gives the same file.
const wchar_t ABOUT_CREDIT[] = L"the Corvane project";
const wchar_t ABOUT_YEARS[] = L"2026";
const wchar_t ABOUT_BUILD_DATE[] = CORVANE_BUILD_DATE_W;
const size_t ABOUT_CAPACITY = 1024;

template <typename T, size_t N>
constexpr size_t CountOf(const T (&)[N]) {
  return N;
}

bool BoxChecked(HWND page, int control) {
  HWND box = GetDlgItem(page, control);
  return box && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetBox(HWND page, int control, bool checked) {
  if (HWND box = GetDlgItem(page, control)) SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Enable(HWND page, int control, bool enabled) {
  if (HWND window = GetDlgItem(page, control)) EnableWindow(window, enabled);
}

template <size_t N>
void EnableAll(HWND page, const int (&controls)[N], bool enabled) {
  for (int control : controls) Enable(page, control, enabled);
}

template <size_t N>
bool AnyChecked(HWND page, const int (&controls)[N]) {
  for (int control : controls) {
    if (BoxChecked(page, control)) return true;
  }
  return false;
}

void SetText(HWND page, int control, const wchar_t* text) {
  if (HWND window = GetDlgItem(page, control)) SetWindowTextW(window, text);
}

// Reads an edit into a setting's buffer, cut to its capacity.
void TakeText(HWND page, int control, wchar_t* setting, int capacity) {
  if (HWND edit = GetDlgItem(page, control)) {
    setting[0] = 0;
    GetWindowTextW(edit, setting, capacity);
  }
}

// The box follows the registry, not the click: a key that refuses the change,
// or an entry that could not be written, shows as it really is.
void ShowRunEntry(HWND page) {
  bool exists = RunEntryExists();
  SetBox(page, IDC_RUN_AT_LOGON, exists);
  EnableAll(page, classControls, exists);
}

void ApplyRunEntry(HWND page) {
  if (!GetDlgItem(page, IDC_RUN_AT_LOGON)) return;
  if (BoxChecked(page, IDC_RUN_AT_LOGON)) WriteRunEntry(Settings().reg_class);
  else DeleteRunEntry();
  ShowRunEntry(page);
}

void FillSaveChoices(HWND list) {
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (int id : saveChoices) {
    const wchar_t* text = LangStringW(id);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : L""));
  }
  // A choice outside the list selects nothing.
  SendMessageW(list, CB_SETCURSEL, WPARAM(Settings().save_sel), 0);
}

void ShowAboutText(HWND about) {
  wchar_t text[ABOUT_CAPACITY];
  const wchar_t* args[] = {ABOUT_CREDIT, ABOUT_YEARS, ABOUT_BUILD_DATE};
  // The template may come from a language pack: only %s is a placeholder.
  FormatTemplate(text, ABOUT_CAPACITY, LangStringW(IDS_ABOUT), args, CountOf(args));
  SetWindowTextW(about, text);
}

// The box's state when `control` is on `page`, otherwise `bit` of OptionFlags.
bool IsOptionChecked(HWND page, int control, DWORD bit) {
  if (GetDlgItem(page, control)) return BoxChecked(page, control);
  return (Settings().OptionFlags & bit) != 0;
}

// Enables and disables the controls that depend on other options.
void UpdateOptionControls(HWND page) {
  bool loadOnStart = IsOptionChecked(page, IDC_LOAD_ON_START, OPT_LOAD_ON_START);
  EnableAll(page, restoreDetails, IsOptionChecked(page, IDC_RESTORE_POSITION, OPT_RESTORE_POSITION) && !loadOnStart);
  EnableAll(page, autoplayDetails, IsOptionChecked(page, IDC_AUTOPLAY, OPT_AUTOPLAY));
  Enable(page, IDC_RESTORE_POSITION, !AnyChecked(page, positionOverrides) && !loadOnStart);
  EnableAll(page, loadControls, loadOnStart);
}

// Sets or clears `bit` from the box when `control` is on `page`.
void TakeCheckBox(HWND page, int control, DWORD bit) {
  HWND box = GetDlgItem(page, control);
  if (!box) return;
  DWORD& flags = Settings().OptionFlags;
  // An indeterminate box counts as checked.
  if (SendMessageW(box, BM_GETCHECK, 0, 0) != BST_UNCHECKED) flags |= bit;
  else flags &= ~bit;
}

// Every check box of `page` into OptionFlags, and the list choice into save_sel.
void TakeOptionControls(HWND page) {
  for (const OptionBox& box : optionBoxes) TakeCheckBox(page, box.control, box.bit);
  if (HWND list = GetDlgItem(page, IDC_SAVE_SELECTION)) {
    // CB_ERR, -1, when nothing is chosen.
    Settings().save_sel = int(SendMessageW(list, CB_GETCURSEL, 0, 0));
  }
}

void InitPage(HWND page) {
  const SettingsRecord& s = Settings();
  SetOpenOptionsPage(page);
  pageReady = false;
  loadEditArmed = false;
  classEditArmed = false;

  if (HWND edit = GetDlgItem(page, IDC_CLASS_NAME)) SendMessageW(edit, EM_LIMITTEXT, REG_CLASS_CAPACITY, 0);
  SetText(page, IDC_CLASS_NAME, s.reg_class);
  SetText(page, IDC_LOAD_TEXT, s.file_load);
  for (const OptionBox& box : optionBoxes) SetBox(page, box.control, (s.OptionFlags & box.bit) != 0);
  EnableAll(page, periodicSaveControls, s.interval != 0);
  if (HWND spin = GetDlgItem(page, IDC_INTERVAL_SPIN)) {
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(INTERVAL_MAXIMUM, 0));
    SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(LOWORD(s.interval), 0));
  }
  pageReady = true;

  if (GetDlgItem(page, IDC_RUN_AT_LOGON)) ShowRunEntry(page);
  UpdateOptionControls(page);
  // A player without the stop record cannot tell where a file was left, and a
  // system without the ordinal comparison cannot hold the store.
  Enable(page, IDC_REMEMBER_LONG_FILES, LongFilesSupported());
  if (HWND list = GetDlgItem(page, IDC_SAVE_SELECTION)) FillSaveChoices(list);
  if (HWND about = GetDlgItem(page, IDC_ABOUT)) ShowAboutText(about);
}

void IntervalChanged(HWND page) {
  SettingsRecord& s = Settings();
  // The control answers with the last position it accepted when the field
  // holds no number in its range, so the interval stays within 0 to 1800.
  s.interval = LOWORD(SendDlgItemMessageW(page, IDC_INTERVAL_SPIN, UDM_GETPOS, 0, 0));
  EnableAll(page, periodicSaveControls, s.interval != 0);
  RestartSaveTimer();
}

void Command(HWND page, int control, int notification) {
  SettingsRecord& s = Settings();
  switch (control) {
    case IDC_AUTOPLAY:
      if (!BoxChecked(page, IDC_AUTOPLAY)) SetBox(page, IDC_RESTORE_POSITION, false);
      UpdateOptionControls(page);
      break;
    case IDC_RESTORE_POSITION:
      if (BoxChecked(page, IDC_RANDOM_FILE)) SetBox(page, IDC_RESTORE_POSITION, false);
      // Restoring the position means playing at start.
      if (BoxChecked(page, IDC_RESTORE_POSITION)) SetBox(page, IDC_AUTOPLAY, true);
      UpdateOptionControls(page);
      break;
    case IDC_RANDOM_FILE:
    case IDC_START_OF_LIST:
      SetBox(page, control == IDC_RANDOM_FILE ? IDC_START_OF_LIST : IDC_RANDOM_FILE, false);
      if (AnyChecked(page, positionOverrides)) SetBox(page, IDC_RESTORE_POSITION, false);
      UpdateOptionControls(page);
      break;
    case IDC_RANDOMISE_LIST:
      if (AnyChecked(page, positionOverrides)) SetBox(page, IDC_RESTORE_POSITION, false);
      UpdateOptionControls(page);
      break;
    case IDC_LOAD_ON_START:
      // Loaded content replaces the list the position belonged to; the bit
      // changes at once because its box is on the other tab.
      s.OptionFlags &= ~DWORD(OPT_RESTORE_POSITION);
      UpdateOptionControls(page);
      break;
    case IDC_RUN_AT_LOGON:
      ApplyRunEntry(page);
      break;
    case IDC_CLASS_NAME:
      if (notification != EN_CHANGE) break;
      if (!classEditArmed) {
        classEditArmed = true;
        break;
      }
      TakeText(page, IDC_CLASS_NAME, s.reg_class, REG_CLASS_CAPACITY);
      // The logon entry carries the class name: rewrite it (or delete it) now.
      SendMessageW(page, WM_COMMAND, IDC_RUN_AT_LOGON, 0);
      break;
    case IDC_LOAD_TEXT:
      if (notification != EN_CHANGE) break;
      if (!loadEditArmed) {
        loadEditArmed = true;
        break;
      }
      TakeText(page, IDC_LOAD_TEXT, s.file_load, FILE_LOAD_CAPACITY);
      break;
    case IDC_LOAD_BROWSE:
      BrowseForLoadFile(page);
      break;
    case IDC_LOAD_CLEAR:
      s.file_load[0] = 0;
      SetText(page, IDC_LOAD_TEXT, s.file_load);
      break;
    case IDC_INTERVAL:
      if (notification == EN_CHANGE && pageReady) IntervalChanged(page);
      break;
    case IDC_LOAD_HELP:
      ShowLoadHelp(page);
      break;
  }
}
}  // namespace

INT_PTR CALLBACK OptionsDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitPage(page);
      break;
    case WM_DESTROY:
      pageReady = false;
      TakeOptionControls(page);
      // Leaving the tab or closing the Preferences is this player's Apply.
      TakeLongFilesOption();
      SetOpenOptionsPage(nullptr);
      break;
    case WM_COMMAND:
      Command(page, LOWORD(wParam), HIWORD(wParam));
      break;
  }
  return FALSE;
}
