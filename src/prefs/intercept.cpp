#include "base/module.h"
#include "framework.h"
#include "imports.h"

namespace corvane {

namespace {
typedef HWND(WINAPI* CreateDialogParamARoutine)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM);
typedef HWND(WINAPI* CreateDialogParamWRoutine)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);

HWND WINAPI HookedCreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
HWND WINAPI HookedCreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);

enum { ROW_A, ROW_W };
ImportHookRow rows[] = {
    {"CreateDialogParamA", reinterpret_cast<void*>(HookedCreateDialogParamA), nullptr},
    {"CreateDialogParamW", reinterpret_cast<void*>(HookedCreateDialogParamW), nullptr},
    {nullptr, nullptr, nullptr},
};
ImportHookTable importHooks = {"USER32.DLL", rows, 0};

// The procedure a dialog of the player's is created with: the framework's hook
// for the player's Preferences dialog, the caller's own for everything else. A
// template 215 inside a Preferences dialog is some module's page, not the
// dialog itself; and once the table is gone every call passes straight through.
DLGPROC ProcedureFor(const void* name, HWND parent, DLGPROC proc) {
  PrefsFramework* table = CurrentPrefsTable();
  if (!OwnsPrefsTable(table) || !IS_INTRESOURCE(name) || LOWORD(reinterpret_cast<ULONG_PTR>(name)) != PREFS_DIALOG_ID ||
      IsPrefsDialog(parent)) {
    return proc;
  }
  if (!table->savedDialogProc) table->savedDialogProc = reinterpret_cast<WNDPROC>(proc);
  return reinterpret_cast<DLGPROC>(table->dialogHook);
}

// A creation that made no window leaves no dialog for the saved procedure.
void AfterCreation(HWND dialog, DLGPROC given, DLGPROC used) {
  PrefsFramework* table = CurrentPrefsTable();
  if (!dialog && given != used && OwnsPrefsTable(table) && HookedPrefsDialogs() == 0) {
    table->savedDialogProc = nullptr;
  }
}

HWND WINAPI HookedCreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  DLGPROC used = ProcedureFor(name, parent, proc);
  HWND dialog = reinterpret_cast<CreateDialogParamARoutine>(rows[ROW_A].previous)(instance, name, parent, used, param);
  AfterCreation(dialog, proc, used);
  return dialog;
}

HWND WINAPI HookedCreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  DLGPROC used = ProcedureFor(name, parent, proc);
  HWND dialog = reinterpret_cast<CreateDialogParamWRoutine>(rows[ROW_W].previous)(instance, name, parent, used, param);
  AfterCreation(dialog, proc, used);
  return dialog;
}
}  // namespace

void InterceptHostDialogs(void) { PatchImports(&importHooks, GetModuleHandleW(nullptr)); }

void ReleaseHostDialogs(void) {
  UnpatchImports(&importHooks, GetModuleHandleW(nullptr));
  // A slot still leading here (another module's routine sits over ours, or the
  // memory stayed read-only) may call us after the player frees this module.
  if (importHooks.unrestored > 0) KeepModuleLoaded();
}

}  // namespace corvane
