#include "framework.h"

// The procedure in front of the player's Preferences dialog. The tree work is
// not built yet: it only passes every message on to the procedure it stands in
// front of.
LRESULT CALLBACK PrefsDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PrefsFramework* table = CurrentPrefsTable();
  if (!table || !table->savedDialogProc) return 0;
  return CallWindowProcW(table->savedDialogProc, window, message, wParam, lParam);
}

// Where a page registered while the Preferences dialog is open gets its tree
// item placed. The tree work is not built yet: the item stays where the player
// puts it.
void PlaceInOpenPrefsDialogs(int) {}
