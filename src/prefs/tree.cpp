#include "base/module.h"
#include "framework.h"

namespace corvane {

namespace {
// The Preferences dialogs the hook stands in front of. One saved procedure serves
// them all, so it is let go only when the last of them is destroyed.
const int MAX_HOOKED_DIALOGS = 16;
HWND hookedDialogs[MAX_HOOKED_DIALOGS];
int hookedCount;

void NoteHookedDialog(HWND dialog) {
  for (int i = 0; i < hookedCount; ++i) {
    if (hookedDialogs[i] == dialog) return;
  }
  if (hookedCount < MAX_HOOKED_DIALOGS) hookedDialogs[hookedCount++] = dialog;
}

// Drops the dialog; true when it was the last one.
bool ForgetHookedDialog(HWND dialog) {
  for (int i = 0; i < hookedCount; ++i) {
    if (hookedDialogs[i] == dialog) hookedDialogs[i--] = hookedDialogs[--hookedCount];
  }
  return hookedCount == 0;
}

void NotifyPages(PrefsFramework* table, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < table->pageCount; ++i) {
    PageRecord* page = PageAt(table, i);
    if (page && page->notifyCallback) page->notifyCallback(dialog, int(message), wParam, lParam, i);
  }
}

typedef LONG_PTR(WINAPI* GetLongRoutine)(HWND, int);
typedef LONG_PTR(WINAPI* SetLongRoutine)(HWND, int, LONG_PTR);

// Puts `saved` back in the dialog's word `index` if the hook holds it. The word
// is read in one form, the dialog's own first: read in the other, a procedure
// comes back as a converting handle, never as the hook.
bool HandBackWord(HWND dialog, int index, LONG_PTR hook, LONG_PTR saved) {
  const bool wide = IsWindowUnicode(dialog) != FALSE;
  const GetLongRoutine get[2] = {wide ? GetWindowLongPtrW : GetWindowLongPtrA,
                                 wide ? GetWindowLongPtrA : GetWindowLongPtrW};
  const SetLongRoutine set[2] = {wide ? SetWindowLongPtrW : SetWindowLongPtrA,
                                 wide ? SetWindowLongPtrA : SetWindowLongPtrW};
  for (int form = 0; form < 2; ++form) {
    if (get[form](dialog, index) != hook) continue;
    set[form](dialog, index, saved);
    return true;
  }
  return false;
}

// Dialogs the hook could not hand back (another module's procedure sits over
// it and forwards to it): the hook passes their every message on to the
// procedure it saved for them, table or none, until the dialog is gone.
struct StrandedDialog {
  HWND dialog;
  WNDPROC savedProc;
};
StrandedDialog stranded[MAX_HOOKED_DIALOGS];
int strandedCount;

void Strand(HWND dialog, WNDPROC savedProc) {
  if (!savedProc || strandedCount >= MAX_HOOKED_DIALOGS) return;
  stranded[strandedCount++] = {dialog, savedProc};
}

WNDPROC StrandedProcOf(HWND dialog) {
  for (int i = 0; i < strandedCount; ++i) {
    if (stranded[i].dialog == dialog) return stranded[i].savedProc;
  }
  return nullptr;
}

void ForgetStranded(HWND dialog) {
  for (int i = 0; i < strandedCount; ++i) {
    if (stranded[i].dialog == dialog) stranded[i--] = stranded[--strandedCount];
  }
}

// Puts the player's procedure back where the hook stands in front of the
// dialog; false when another module's procedure stands over the hook.
bool HandBack(HWND dialog, PrefsFramework* table) {
  auto hook = reinterpret_cast<LONG_PTR>(table->dialogHook);
  auto saved = reinterpret_cast<LONG_PTR>(table->savedDialogProc);
  return HandBackWord(dialog, GWLP_WNDPROC, hook, saved) || HandBackWord(dialog, DWLP_DLGPROC, hook, saved);
}

// Records the dialog's tree; subclasses the dialog when no procedure is saved yet.
void TakePrefsTree(HWND dialog) {
  PrefsFramework* table = CurrentPrefsTable();
  if (!table) return;
  table->treeWindow = GetDlgItem(dialog, PREFS_TREE_ID);
  if (table->savedDialogProc) return;
  // An open dialog the framework did not see created: subclass it.
  table->savedDialogProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(table->dialogHook)));
  NoteHookedDialog(dialog);
}
}  // namespace

bool IsPrefsDialog(HWND window) {
  return window && GetDlgItem(window, PREFS_TREE_ID) && GetDlgItem(window, PREFS_PAGE_AREA_ID);
}

int HookedPrefsDialogs(void) { return hookedCount; }

LRESULT CALLBACK PrefsDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (strandedCount > 0) {
    if (WNDPROC savedProc = StrandedProcOf(window)) {
      LRESULT passed = CallWindowProcW(savedProc, window, message, wParam, lParam);
      if (message == WM_NCDESTROY) ForgetStranded(window);
      return passed;
    }
  }
  PrefsFramework* table = CurrentPrefsTable();
  LRESULT result = 0;
  if (table && table->savedDialogProc) {
    if (message == WM_INITDIALOG) NoteHookedDialog(window);
    result = CallWindowProcW(table->savedDialogProc, window, message, wParam, lParam);
  }
  // The saved procedure may have run anything, the teardown included.
  table = CurrentPrefsTable();
  if (!table) return result;
  switch (message) {
    case WM_INITDIALOG:
      // The player's procedure has filled its tree by now.
      TakePrefsTree(window);
      PlacePagesInTree(table, 0, table->pageCount);
      NotifyPages(table, window, message, wParam, lParam);
      break;
    case WM_NOTIFY:
      if (!IsExpandingTree()) NotifyPages(table, window, message, wParam, lParam);
      break;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_CREATE) NotifyPages(table, window, message, wParam, lParam);
      break;
    case WM_DESTROY:
      NotifyPages(table, window, message, wParam, lParam);
      // The player's procedure takes the dialog back for what follows (its
      // children's last notifications, WM_NCDESTROY), as window procedure or as
      // dialog procedure, whichever the framework stood in for; under another
      // module's procedure the hook goes on passing them on.
      if (!HandBack(window, table)) Strand(window, table->savedDialogProc);
      ForgetItemsOfTree(GetDlgItem(window, PREFS_TREE_ID));
      if (ForgetHookedDialog(window)) table->savedDialogProc = nullptr;
      break;
  }
  return result;
}

namespace {
BOOL CALLBACK PlaceInDialog(HWND window, LPARAM page) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // The tree messages carry pointers into this process: another process's
  // windows are never walked.
  if (process != GetCurrentProcessId() || !IsPrefsDialog(window)) return TRUE;
  TakePrefsTree(window);
  PrefsFramework* table = CurrentPrefsTable();
  if (table) PlacePagesInTree(table, int(page), 1);
  return TRUE;
}
}  // namespace

void PlaceInOpenPrefsDialogs(int page) { EnumWindows(PlaceInDialog, page); }

void ReleasePrefsDialogs(PrefsFramework* table) {
  for (int i = 0; i < hookedCount; ++i) {
    HWND dialog = hookedDialogs[i];
    if (!IsWindow(dialog) || HandBack(dialog, table)) continue;
    // Another module calls the hook for this dialog's messages, after the
    // player may have freed this module.
    Strand(dialog, table->savedDialogProc);
    KeepModuleLoaded();
  }
  hookedCount = 0;
  table->savedDialogProc = nullptr;
  ForgetItemTrees();
}

}  // namespace corvane
