#include "filedialog.h"

#include <cstring>

#include "helpers.h"
#include "internal.h"

namespace sim {

const wchar_t FILE_TYPE_FILTER[] =
    L"All supported types\0*.mp3;*.wma;*.ogg;*.m3u;*.pls\0Playlists\0*.m3u;*.pls\0All files (*.*)\0*.*\0";
const size_t FILE_TYPE_FILTER_CHARS = sizeof FILE_TYPE_FILTER / sizeof FILE_TYPE_FILTER[0];

namespace {
std::vector<HLOCAL> filtersHandedOut;

// Control ids of the system's open-file dialog.
const int FILE_NAME_FIELD = 0x47C;   // cmb13, with an edit inside
const int FILE_TYPE_LIST = 0x470;    // cmb1
const int READ_ONLY_BOX = 0x410;     // chx1

OpenFileUser* user;
HWND waiting;  // the dialog to answer once its own loop runs
const UINT_PTR ANSWER_DELAY_MS = 20;

bool IsOpenFileDialog(HWND window) {
  wchar_t cls[16];
  if (!GetClassNameW(window, cls, 16) || lstrcmpW(cls, L"#32770") != 0) return false;
  if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return false;
  return GetDlgItem(window, FILE_NAME_FIELD) && GetDlgItem(window, FILE_TYPE_LIST);
}

void Answer(OpenFileUser& user, HWND dialog);

void CALLBACK AnswerLater(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (user && waiting) {
    HWND dialog = waiting;
    waiting = nullptr;
    Answer(*user, dialog);
  }
}

// The answer waits for the dialog's own message loop: answering inside its
// creation would end it before it had shown itself.
LRESULT CALLBACK WatchProc(int code, WPARAM wParam, LPARAM lParam) {
  const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && user && call->message == WM_INITDIALOG && IsOpenFileDialog(call->hwnd)) {
    waiting = call->hwnd;
    SetTimer(nullptr, 0, ANSWER_DELAY_MS, AnswerLater);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

LRESULT internal::HandOutFileTypeFilter(WPARAM wParam) {
  if (wParam != 1) return 0;
  HLOCAL list = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof FILE_TYPE_FILTER);
  void* text = list ? LocalLock(list) : nullptr;
  if (!text) return 0;
  std::memcpy(text, FILE_TYPE_FILTER, sizeof FILE_TYPE_FILTER);
  filtersHandedOut.push_back(list);
  return reinterpret_cast<LRESULT>(text);
}

const std::vector<HLOCAL>& FileTypeFiltersHandedOut() { return filtersHandedOut; }

bool FileTypeFilterFreed(HLOCAL list) { return LocalFlags(list) == LMEM_INVALID_HANDLE; }

OpenFileUser::OpenFileUser(std::wstring choiceMade, std::function<void()> whileOpen)
    : choice(std::move(choiceMade)), during(std::move(whileOpen)) {
  user = this;
  waiting = nullptr;
  hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, WatchProc, nullptr, GetCurrentThreadId());
}

OpenFileUser::~OpenFileUser() {
  if (hook_) UnhookWindowsHookEx(hook_);
  user = nullptr;
  waiting = nullptr;
}

namespace {
void Answer(OpenFileUser& user, HWND dialog) {
  OpenFileDialogSeen shown;
  shown.owner = GetWindow(dialog, GW_OWNER);
  shown.title = WindowText(dialog);
  shown.fileName = WindowText(GetDlgItem(dialog, FILE_NAME_FIELD));
  HWND types = GetDlgItem(dialog, FILE_TYPE_LIST);
  int count = int(SendMessageW(types, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    int length = int(SendMessageW(types, CB_GETLBTEXTLEN, i, 0));
    std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
    SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(size_t(length > 0 ? length : 0));
    shown.fileTypes.push_back(text);
  }
  HWND readOnly = GetDlgItem(dialog, READ_ONLY_BOX);
  shown.readOnlyBoxShown = readOnly && IsWindowVisible(readOnly);
  shown.resizable = (GetWindowLongW(dialog, GWL_STYLE) & WS_THICKFRAME) != 0;
  user.seen.push_back(shown);

  if (user.during) user.during();
  if (!IsWindow(dialog)) return;
  if (user.choice.empty()) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    return;
  }
  SetWindowTextW(GetDlgItem(dialog, FILE_NAME_FIELD), user.choice.c_str());
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}
}  // namespace

}  // namespace sim
