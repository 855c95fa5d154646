#include "dialog.h"

// Handles nothing yet: the tabs show their templates' controls as they stand,
// and no control reaches the settings.
INT_PTR CALLBACK OptionsDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
