#include <string.h>

#include "framework.h"

namespace corvane {

namespace {
// A dialog without the property reads as 0, just like page 0, so callers ask only about the
// table's pageDialog.
int PageIndexOf(HWND dialog) { return int(reinterpret_cast<INT_PTR>(GetPropW(dialog, PREFS_PAGE_PROPERTY))); }

// The page whose player record the dialog was created with: the lowest index
// whose first bytes are the same.
int FindPageOfRecord(const PrefsFramework* table, const void* hostRecord) {
  for (int i = 0; i < table->pageCount; ++i) {
    const PageRecord* page = PageAt(table, i);
    if (page && memcmp(page, hostRecord, HOST_PAGE_RECORD_BYTES) == 0) return i;
  }
  return -1;
}

void RepaintPrefsTabs(void) {
  PrefsFramework* table = CurrentPrefsTable();
  if (table && IsWindow(table->tabWindow)) InvalidateRect(table->tabWindow, nullptr, TRUE);
}

void InitPrefsPage(int index, HWND dialog) {
  PrefsFramework* table = CurrentPrefsTable();
  PageRecord* page = PageAt(table, index);
  if (!page) return;
  // The tab control is taken to be the top child, in a fresh dialog the template's first control.
  table->tabWindow = GetWindow(dialog, GW_CHILD);
  if (!IsWindow(table->tabWindow)) return;
  ApplyTabTexture(table->tabWindow);
  ShowPrefsTabs(index, PREFS_TABS_INSERT);
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the child dialog needs the explicit SelectPrefsTab
  // call below.
  SendMessageW(table->tabWindow, TCM_SETCURSEL, WPARAM(CurrentTabOf(page)), 0);
  SelectPrefsTab(index);
  ShowWindow(table->tabWindow, SW_SHOW);
}

void StartPage(HWND dialog, const void* hostRecord) {
  PrefsFramework* table = CurrentPrefsTable();
  if (!table || !hostRecord) return;
  int index = FindPageOfRecord(table, hostRecord);
  if (index < 0) return;
  SetPropW(dialog, PREFS_PAGE_PROPERTY, reinterpret_cast<HANDLE>(INT_PTR(index)));
  table->pageDialog = dialog;
  InitPrefsPage(index, dialog);
  SendMessageW(table->tabWindow, TCM_SETCURSEL, WPARAM(CurrentTabOf(table->pages[index])), 0);
  SetActiveWindow(dialog);
}

void EndPage(HWND dialog) {
  PrefsFramework* table = CurrentPrefsTable();
  // If another page's dialog has taken over the table since, its entry stays.
  if (table && table->pageDialog == dialog) table->pageDialog = nullptr;
}
}  // namespace

INT_PTR CALLBACK PageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      StartPage(dialog, reinterpret_cast<const void*>(lParam));
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        EndPage(dialog);
      }
      break;
    case WM_NOTIFY:
      if (lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(TCN_SELCHANGE)) {
        PrefsFramework* table = CurrentPrefsTable();
        // Only the page on screen owns the tab control's selection.
        if (table && table->pageDialog == dialog) SelectPrefsTab(PageIndexOf(dialog));
      }
      break;
    case WM_DESTROY:
      EndPage(dialog);
      RemovePropW(dialog, PREFS_PAGE_PROPERTY);
      break;
  }
  // The dialog manager's default handling always applies.
  return 0;
}

bool IsPrefsPageShown(const PrefsFramework* table, int index) {
  if (!PageAt(table, index) || !IsWindow(table->pageDialog) || !IsWindow(table->tabWindow)) return false;
  return GetParent(table->tabWindow) == table->pageDialog && PageIndexOf(table->pageDialog) == index;
}

}  // namespace corvane

using namespace corvane;

void __cdecl ShowPrefsTabs(int index, int mode) {
  PrefsFramework* table = CurrentPrefsTable();
  PageRecord* page = PageAt(table, index);
  if (!page || !page->tabs || !IsPrefsPageShown(table, index)) return;
  int position = 0;
  for (int e = 0; e < TabCountOf(page); ++e) {
    const TabEntry& entry = page->tabs[e];
    if (entry.hidden) continue;
    TCITEMW item = {};
    item.pszText = entry.name ? entry.name : const_cast<wchar_t*>(L"");
    if (mode == PREFS_TABS_INSERT) {
      item.mask = TCIF_TEXT | TCIF_PARAM;
      // With entry 1 of three hidden, the tabs at positions 0 and 1 carry 0 and 2 here, which
      // leads SelectPrefsTab from a tab back to its entry.
      item.lParam = e;
      SendMessageW(table->tabWindow, TCM_INSERTITEMW, WPARAM(e), reinterpret_cast<LPARAM>(&item));
    } else {
      // Without TCIF_PARAM in the mask, the entry index stored at insertion survives the new name.
      item.mask = TCIF_TEXT;
      SendMessageW(table->tabWindow, TCM_SETITEMW, WPARAM(position), reinterpret_cast<LPARAM>(&item));
    }
    ++position;
  }
  RepaintPrefsTabs();
}

namespace corvane {

void SelectPrefsTab(int index) {
  PrefsFramework* table = CurrentPrefsTable();
  PageRecord* page = PageAt(table, index);
  if (!page || !page->tabs || !IsPrefsPageShown(table, index)) return;
  LRESULT selected = SendMessageW(table->tabWindow, TCM_GETCURSEL, 0, 0);
  // A tab control left with no tab selected (a current tab it would not take)
  // shows the first tab's child; that tab is selected and recorded, so that no
  // -1 is stored and told back to the page's plug-in as 65535.
  if (selected < 0) {
    SendMessageW(table->tabWindow, TCM_SETCURSEL, 0, 0);
    selected = SendMessageW(table->tabWindow, TCM_GETCURSEL, 0, 0);
  }
  // The tab's position is stored, not its entry index, because InitPrefsPage hands it back to
  // TCM_SETCURSEL.
  SetCurrentTab(page, selected < 0 ? 0 : int(selected));
  TCITEMW item = {};
  item.mask = TCIF_PARAM;
  int entryIndex = 0;
  if (SendMessageW(table->tabWindow, TCM_GETITEMW, WPARAM(selected), reinterpret_cast<LPARAM>(&item))) {
    entryIndex = int(item.lParam);
  }
  // The old child goes before the new one is created: OptionsDialogProc takes its check boxes into
  // the settings on destruction, and the next tab reads them as it opens.
  if (IsWindow(table->tabChild)) DestroyWindow(table->tabChild);
  table->tabChild = nullptr;
  // An entry index outside the page (another module's tab control, say) shows nothing.
  if (entryIndex < 0 || entryIndex >= TabCountOf(page)) return;
  const TabEntry& entry = page->tabs[entryIndex];
  if (!entry.dialogProc) return;

  HWND parent = GetParent(table->tabWindow);
  // For page dialog 100, entry 0 loads template 101 and entry 1 template 102.
  LPCWSTR childTemplate = MAKEINTRESOURCEW(WORD(page->dialogId + entryIndex + 1));
  HWND child = page->dialogCreator
                   ? page->dialogCreator(page->instance, childTemplate, parent, entry.dialogProc, entryIndex)
                   : CreateDialogParamW(page->instance, childTemplate, parent, entry.dialogProc, entryIndex);
  table->tabChild = child;
  if (!child) return;
  ApplyTabTexture(child);
  RECT area;
  GetClientRect(child, &area);
  // Turns the rectangle into the tab control's display area; only its left and top are used, as
  // the child keeps its size.
  SendMessageW(table->tabWindow, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  SetWindowPos(child, HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace corvane
