/*
 * Plays two parts for the tests: the player handing out its file-type filter, and a user answering
 * the open-file dialog. Handing out a list also redirects the plug-ins' imports of the two free
 * functions, so that the record of each list shows how it came back. For the dialog, a thread hook
 * notices its creation, a timer defers the work to the dialog's own loop, and Answer then records
 * what is shown and confirms or cancels. Both parts keep their state in file-level variables, so
 * only one OpenFileUser may exist at a time.
 */
#include "filedialog.h"

#include <cstring>

#include "helpers.h"
#include "host.h"
#include "internal.h"

namespace sim {

const wchar_t FILE_TYPE_FILTER[] =
    L"All supported types\0*.mp3;*.wma;*.ogg;*.m3u;*.pls\0Playlists\0*.m3u;*.pls\0All files (*.*)\0*.*\0";
// Counts the literal's implicit terminator, which is the empty text that ends the list: 93
// characters, 92 of them written out above.
const size_t FILE_TYPE_FILTER_CHARS = sizeof FILE_TYPE_FILTER / sizeof FILE_TYPE_FILTER[0];

namespace {
std::vector<FileTypeFilterHandedOut> filtersHandedOut;

// Records already marked as freed are skipped, because the heap may give a later list the same
// address; the mark then lands on the newer record.
void NoteFree(HGLOBAL block, bool global) {
  for (FileTypeFilterHandedOut& list : filtersHandedOut) {
    if (list.list != block || list.freedWithGlobalFree || list.freedOtherwise) continue;
    (global ? list.freedWithGlobalFree : list.freedOtherwise) = true;
  }
}

// The plug-in's own calls of the two, seen on their way to Windows: the list is
// only freed when it comes to GlobalFree, however Windows here treats the other.
HGLOBAL WINAPI GlobalFreeSeen(HGLOBAL block) {
  NoteFree(block, true);
  return GlobalFree(block);
}
HLOCAL WINAPI LocalFreeSeen(HLOCAL block) {
  NoteFree(block, false);
  return LocalFree(block);
}

// Points the module's import slots for GlobalFree and LocalFree at the two above.
void WatchFrees(HMODULE module) {
  // A plug-in joined through Host::Attach leaves the host's module null, so there is no table to
  // change.
  if (!module) return;
  auto base = reinterpret_cast<BYTE*>(module);
  auto dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  DWORD directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  if (!directory) return;
  for (auto entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory); entry->FirstThunk; ++entry) {
    if (lstrcmpiA(reinterpret_cast<char*>(base + entry->Name), "kernel32.dll") != 0) continue;
    // The loader overwrites FirstThunk with addresses, while OriginalFirstThunk keeps the names.
    // Index k means the same import in both arrays.
    auto names = reinterpret_cast<DWORD*>(base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk
                                                                            : entry->FirstThunk));
    auto slots = reinterpret_cast<void**>(base + entry->FirstThunk);
    for (int k = 0; names[k]; ++k) {
      // An import by ordinal has no name to compare.
      if (names[k] & IMAGE_ORDINAL_FLAG32) continue;
      // The 2 skips the hint word that stands before the name.
      const char* name = reinterpret_cast<char*>(base + names[k] + 2);
      void* seen = nullptr;
      if (lstrcmpA(name, "GlobalFree") == 0) seen = reinterpret_cast<void*>(&GlobalFreeSeen);
      else if (lstrcmpA(name, "LocalFree") == 0) seen = reinterpret_cast<void*>(&LocalFreeSeen);
      // Lists may be handed out many times, so a slot that is already redirected is left alone.
      if (!seen || slots[k] == seen) continue;
      DWORD was;
      // The slots may lie in a read-only page, so it is made writable for the one store and its
      // old protection put back.
      if (!VirtualProtect(&slots[k], sizeof slots[k], PAGE_READWRITE, &was)) continue;
      slots[k] = seen;
      VirtualProtect(&slots[k], sizeof slots[k], was, &was);
    }
  }
}

// Control ids of the system's open-file dialog.
const int FILE_NAME_FIELD = 0x47C;   // cmb13, with an edit inside
const int FILE_TYPE_LIST = 0x470;    // cmb1
const int READ_ONLY_BOX = 0x410;     // chx1

OpenFileUser* user;
HWND waiting;  // the dialog to answer once its own loop runs
const UINT_PTR ANSWER_DELAY_MS = 20;

// Message boxes share the class #32770, so the file name field and the type list are what tell
// this dialog apart. Child dialogs are ruled out.
bool IsOpenFileDialog(HWND window) {
  wchar_t cls[16];
  if (!GetClassNameW(window, cls, 16) || lstrcmpW(cls, L"#32770") != 0) return false;
  if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return false;
  return GetDlgItem(window, FILE_NAME_FIELD) && GetDlgItem(window, FILE_TYPE_LIST);
}

void Answer(OpenFileUser& user, HWND dialog);

void CALLBACK AnswerLater(HWND, UINT, UINT_PTR id, DWORD) {
  // A Windows timer repeats until killed. It is killed, and `waiting` cleared, before Answer runs,
  // because the user's `during` may pump messages and would otherwise let the same dialog be
  // answered twice.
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
  // This hook runs after the window procedure has returned, so the dialog's controls already exist
  // when they are looked up.
  if (code == HC_ACTION && user && call->message == WM_INITDIALOG && IsOpenFileDialog(call->hwnd)) {
    waiting = call->hwnd;
    SetTimer(nullptr, 0, ANSWER_DELAY_MS, AnswerLater);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

LRESULT internal::HandOutFileTypeFilter(Host& host, WPARAM wParam) {
  if (wParam != 1) return 0;
  using FilterList = Misbehaviour::FilterList;
  FilterList kind = host.options.misbehave.fileTypeFilter;
  HGLOBAL list = nullptr;
  if (kind == FilterList::Static) {
    list = HGLOBAL(FILE_TYPE_FILTER);
  } else if (kind == FilterList::OneTerminator) {
    // Made larger and shrunk in place, so that the bytes just past the block
    // are zeros, as a heap's padding often is: a reader that looks one unit
    // too far finds the list's end there.
    static const wchar_t ONE_TEXT[] = L"All files (*.*)";
    list = GlobalAlloc(GPTR, sizeof ONE_TEXT + 16);
    if (!list) return 0;
    std::memcpy(list, ONE_TEXT, sizeof ONE_TEXT);
    // ONE_TEXT takes 32 bytes, so 48 are allocated and cut back to 32. If the block moved or its
    // size is not exact, the zeros past its end are not assured, and the request is answered with
    // 0.
    if (GlobalReAlloc(list, sizeof ONE_TEXT, 0) != list || GlobalSize(list) != sizeof ONE_TEXT) {
      GlobalFree(list);
      return 0;
    }
  } else {
    list = GlobalAlloc(GPTR, sizeof FILE_TYPE_FILTER);
    if (!list) return 0;
    std::memcpy(list, FILE_TYPE_FILTER, sizeof FILE_TYPE_FILTER);
  }
  // Done before the list is returned, so that the plug-in's free is seen, and on every request, so
  // that plug-ins loaded since the last one are covered.
  WatchFrees(host.module);
  for (const auto& plugin : host.plugins) WatchFrees(plugin->module);
  filtersHandedOut.push_back({list, kind != FilterList::Static, false, false});
  return reinterpret_cast<LRESULT>(list);
}

const std::vector<FileTypeFilterHandedOut>& FileTypeFiltersHandedOut() { return filtersHandedOut; }

// The hook covers the calling thread alone, so the object must be made on the thread that opens
// the dialog.
OpenFileUser::OpenFileUser(std::wstring choiceMade, std::function<void()> whileOpen)
    : choice(std::move(choiceMade)), during(std::move(whileOpen)) {
  user = this;
  waiting = nullptr;
  hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, WatchProc, nullptr, GetCurrentThreadId());
}

// A timer still pending after this finds `user` null and merely kills itself.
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
    // One character more than the length leaves room for the terminator CB_GETLBTEXT writes; the
    // resize drops it again. "Playlists" needs 10 characters and ends as 9.
    std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
    SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(size_t(length > 0 ? length : 0));
    shown.fileTypes.push_back(text);
  }
  HWND readOnly = GetDlgItem(dialog, READ_ONLY_BOX);
  shown.readOnlyBoxShown = readOnly && IsWindowVisible(readOnly);
  shown.resizable = (GetWindowLongW(dialog, GWL_STYLE) & WS_THICKFRAME) != 0;
  // Recorded before `during` runs, so that the callback can read the entry and its changes to the
  // dialog do not show in it.
  user.seen.push_back(shown);

  if (user.during) user.during();
  // The callback may have closed the dialog itself, which leaves nothing to answer.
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
