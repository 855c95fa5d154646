#include "load_entry.h"

#include <commdlg.h>
#include <iterator>
#include <stddef.h>

#include "base/host_codes.h"
#include "base/module.h"
#include "base/pointer.h"
#include "base/text.h"
#include "host/lang.h"
#include "host/requests.h"
#include "resources/resource.h"
#include "state/settings.h"

using namespace corvane;

namespace {
// The record in its 76-byte form: the size member says 76, the size of the
// record without its three trailing members, which every version of the
// dialog accepts.
typedef OPENFILENAME_NT4W OpenFileRecord;
static_assert(sizeof(OpenFileRecord) == 76, "76-byte open-file record");
static_assert(offsetof(OpenFileRecord, lStructSize) == 0, "size member");
static_assert(offsetof(OpenFileRecord, hwndOwner) == 4, "owner window");
static_assert(offsetof(OpenFileRecord, hInstance) == 8, "module instance");
static_assert(offsetof(OpenFileRecord, lpstrFilter) == 12, "filter list");
static_assert(offsetof(OpenFileRecord, lpstrFile) == 28, "file buffer");
static_assert(offsetof(OpenFileRecord, nMaxFile) == 32, "file buffer capacity");
static_assert(offsetof(OpenFileRecord, lpstrTitle) == 48, "title");
static_assert(offsetof(OpenFileRecord, Flags) == 52, "flags");
static_assert(offsetof(OPENFILENAMEW, lpTemplateName) + sizeof(LPCWSTR) == sizeof(OpenFileRecord),
              "the same members as the system's record, up to its trailing three");

// OFN_ENABLESIZING, OFN_EXPLORER, OFN_CREATEPROMPT, OFN_PATHMUSTEXIST,
// OFN_HIDEREADONLY and OFN_OVERWRITEPROMPT.
const DWORD OPEN_FILE_FLAGS = 0x882806;
static_assert(OPEN_FILE_FLAGS == (OFN_ENABLESIZING | OFN_EXPLORER | OFN_CREATEPROMPT | OFN_PATHMUSTEXIST |
                                  OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
              "the dialog's flags");

const WPARAM FILTER_FOR_OPENING = 1;
const int TITLE_CAPACITY = 256;
const int HELP_PART_CAPACITY = 1024;
const size_t HELP_TEXT_CAPACITY = 1024;
const int helpParts[] = {IDS_HELP_1, IDS_HELP_2, IDS_HELP_3, IDS_HELP_4, IDS_HELP_5, IDS_HELP_6};
const int HELP_PARTS = int(std::size(helpParts));

// The player allocates the list with GlobalAlloc(GPTR), for the caller to free.
void FreeFilterList(const wchar_t* filter) {
  if (filter) GlobalFree(HGLOBAL(filter));
}

// The player's answer when it is a block of its heap (one whose size the heap
// knows), else no list: a player that does not handle the request answers 1,
// and a pointer into anything else is neither the dialog's to read nor ours to
// free.
const wchar_t* FilterList(void) {
  LRESULT answer = AskHost(HC_FILE_TYPE_FILTER, FILTER_FOR_OPENING);
  if (!IsPointer(ULONG_PTR(answer)) || GlobalSize(reinterpret_cast<HGLOBAL>(answer)) == 0) return nullptr;
  return reinterpret_cast<const wchar_t*>(answer);
}

// The dialog reads the list up to its empty text: it must end inside its block.
bool FilterEndsInside(const wchar_t* block) {
  if (!block) return false;
  SIZE_T units = GlobalSize(reinterpret_cast<HGLOBAL>(const_cast<wchar_t*>(block))) / sizeof(wchar_t);
  for (SIZE_T i = 1; i < units; ++i) {
    if (!block[i - 1] && !block[i]) return true;
  }
  return false;
}
}  // namespace

void BrowseForLoadFile(HWND page) {
  SettingsRecord& s = Settings();
  const wchar_t* filter = FilterList();

  // The dialog works in a buffer of its own: the player's main window goes on
  // taking messages while it is open, and a save then (a tick, the end of the
  // session, the player's close) must find file_load as the user left it. A
  // media-library query is no file name to start from.
  wchar_t chosen[FILE_LOAD_CAPACITY];
  TextCopy(chosen, FILE_LOAD_CAPACITY, s.file_load[0] == L'?' ? L"" : s.file_load);

  // The title is held for the whole dialog, so it lives in a buffer of ours.
  wchar_t titleBuffer[TITLE_CAPACITY];
  const wchar_t* title = LangStringW(IDS_BROWSE_TITLE, titleBuffer, TITLE_CAPACITY);

  OpenFileRecord record = {};
  record.lStructSize = sizeof record;
  record.hwndOwner = page;
  record.hInstance = PluginInstance();
  record.lpstrFilter = FilterEndsInside(filter) ? filter : nullptr;
  record.lpstrFile = chosen;
  record.nMaxFile = FILE_LOAD_CAPACITY;
  record.lpstrTitle = title;
  record.Flags = OPEN_FILE_FLAGS;
  if (GetOpenFileNameW(reinterpret_cast<OPENFILENAMEW*>(&record))) TextCopy(s.file_load, FILE_LOAD_CAPACITY, chosen);

  FreeFilterList(filter);
  SetDlgItemTextW(page, IDC_LOAD_TEXT, s.file_load);
}

void ShowLoadHelp(HWND page) {
  // Each part in a buffer of its own: a text the service hands out without one
  // may be overwritten by its next answer.
  wchar_t parts[HELP_PARTS][HELP_PART_CAPACITY];
  const wchar_t* texts[HELP_PARTS];
  for (int i = 0; i < HELP_PARTS; ++i) texts[i] = LangStringW(helpParts[i], parts[i], HELP_PART_CAPACITY);
  wchar_t text[HELP_TEXT_CAPACITY];
  FormatTemplate(text, HELP_TEXT_CAPACITY, L"%s\n\n%s\n%s\n\n%s\n\n%s\n%s", texts, HELP_PARTS);
  MessageBoxW(page, text, BoxTitle(), MB_OK);
}
