// Another process with a dialog that looks like the player's Preferences dialog
// (template 215: tree 1173, page area 1186) and an item named like a page. It
// waits until told, then answers by its exit code whether anything changed its
// procedure or its tree: 0 untouched, 1 changed, 2 it could not start.
#include <windows.h>
#include <commctrl.h>

namespace {
INT_PTR CALLBACK ForeignProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

void Pump(HANDLE done) {
  while (MsgWaitForMultipleObjects(1, &done, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(215), nullptr, ForeignProc, 0);
  if (!dialog) return 2;
  HWND tree = GetDlgItem(dialog, 1173);
  TVINSERTSTRUCTW insert = {};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = argv[3];
  insert.item.lParam = 60;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  LONG_PTR windowProc = GetWindowLongPtrW(dialog, GWLP_WNDPROC);
  LONG_PTR dialogProc = GetWindowLongPtrW(dialog, DWLP_DLGPROC);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
  HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
  if (!ready || !done) return 2;
  SetEvent(ready);
  Pump(done);

  wchar_t text[96] = {};
  TVITEMW read = {};
  read.mask = TVIF_TEXT | TVIF_PARAM;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = 96;
  bool same = GetWindowLongPtrW(dialog, GWLP_WNDPROC) == windowProc &&
              GetWindowLongPtrW(dialog, DWLP_DLGPROC) == dialogProc &&
              SendMessageW(tree, TVM_GETCOUNT, 0, 0) == 1 &&
              SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) && lstrcmpW(text, argv[3]) == 0;
  DestroyWindow(dialog);
  return same ? 0 : 1;
}
