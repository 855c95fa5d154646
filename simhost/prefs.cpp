// The player's Preferences dialog: a tree of the player's own items and of the
// pages plug-ins register, and beside it the page dialog of the item selected.
#include <cstring>
#include <map>

#include "codes.h"
#include "host.h"
#include "internal.h"
#include "prefs_ids.h"

namespace sim {
namespace {

const wchar_t HOST_PROPERTY[] = L"SimPrefsHost";

// What the dialog keeps of each host beside what the host shows.
struct DialogState {
  int pagesRegistered = 0;
  int showings = 0;
  BYTE pageRecordCopy[PAGE_RECORD_BYTES] = {};  // what the page dialog shown was given
};
std::map<const Host*, DialogState> states;

DialogState& StateOf(const Host& host) { return states[&host]; }

// The player's own items; a parent comes before its children.
struct HostItem {
  int parameter;
  const wchar_t* text;
  int parent;  // the parent's parameter; 0 for a root item
};
const HostItem hostItems[] = {
    {1, L"General Preferences", 0}, {2, L"Playlist", 0},         {30, L"Plug-ins", 0},
    {31, L"Input", 30},             {32, L"Output", 30},         {33, L"General Purpose", 30},
    {40, L"Skins", 0},
};

// The part of a page record the player reads.
struct RecordSeen {
  HINSTANCE instance;
  int dialogId;
  DLGPROC dialogProc;
  const void* name;
};
static_assert(sizeof(RecordSeen) <= PAGE_RECORD_BYTES, "within the player's part of the record");

const RecordSeen& Seen(const void* record) { return *static_cast<const RecordSeen*>(record); }

std::wstring NameOf(const PrefsPage& page) {
  const void* name = Seen(page.record).name;
  if (!name) return std::wstring();
  if (page.wide) return static_cast<const wchar_t*>(name);
  const char* narrow = static_cast<const char*>(name);
  int n = MultiByteToWideChar(CP_ACP, 0, narrow, -1, nullptr, 0);
  std::wstring text(n > 0 ? size_t(n - 1) : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, narrow, -1, &text[0], n);
  return text;
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, const std::wstring& text, LPARAM parameter) {
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<wchar_t*>(text.c_str());
  insert.item.lParam = parameter;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

LPARAM ParameterOf(HWND tree, HTREEITEM item) {
  TVITEMW read = {};
  read.mask = TVIF_HANDLE | TVIF_PARAM;
  read.hItem = item;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) return -1;
  return read.lParam;
}

void Walk(HWND tree, HTREEITEM first, HTREEITEM parent, int depth, std::vector<PrefsTreeItem>* items) {
  for (HTREEITEM item = first; item; item = Next(tree, item, TVGN_NEXT)) {
    wchar_t text[256] = {};
    TVITEMW read = {};
    read.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = 256;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    items->push_back({item, parent, depth, read.lParam, text});
    Walk(tree, Next(tree, item, TVGN_CHILD), item, depth + 1, items);
  }
}

void FillPrefsTree(Host& host, HWND dialog);
void ShowTreeItem(Host& host, LPARAM parameter);

// The player's procedure for the dialog. A plug-in may stand in front of it
// (another procedure that forwards what it does not keep), so the host is found
// through a property of the window, never through the dialog's procedure or its
// DWLP_USER word.
INT_PTR CALLBACK PrefsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Host* host = reinterpret_cast<Host*>(lParam);
    SetPropW(dialog, HOST_PROPERTY, host);
    FillPrefsTree(*host, dialog);
    return TRUE;
  }
  Host* host = static_cast<Host*>(GetPropW(dialog, HOST_PROPERTY));
  if (!host) return FALSE;
  switch (message) {
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      // Which form the tree sends depends on its parent's answer to
      // WM_NOTIFYFORMAT; the new item's handle lies alike in both.
      if (header->idFrom == IDC_SIM_PREFS_TREE &&
          (header->code == TVN_SELCHANGEDW || header->code == TVN_SELCHANGEDA)) {
        HTREEITEM item = reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem;
        ShowTreeItem(*host, item ? ParameterOf(header->hwndFrom, item) : -1);
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      DestroyWindow(dialog);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      RemovePropW(dialog, HOST_PROPERTY);
      return FALSE;
  }
  return FALSE;
}

void FillPrefsTree(Host& host, HWND dialog) {
  host.prefsDialog = dialog;
  HWND tree = GetDlgItem(dialog, IDC_SIM_PREFS_TREE);
  std::map<int, HTREEITEM> placed;
  for (const HostItem& item : hostItems) {
    placed[item.parameter] = Insert(tree, item.parent ? placed[item.parent] : nullptr, item.text, item.parameter);
  }
  const int SKINS = 40, FILLER = 50;
  HTREEITEM group = nullptr;
  for (int n = 0; n < host.prefsFillerItems; ++n) {
    if (n % 11 == 0) group = Insert(tree, placed[SKINS], L"Skin group " + std::to_wstring(n / 11), FILLER);
    else Insert(tree, group, L"Skin " + std::to_wstring(n), FILLER);
  }
  for (PrefsPage& page : host.prefsPages) {
    bool leftOut = page.parameter == host.options.misbehave.prefsLeaveOut;
    page.item = leftOut ? nullptr : Insert(tree, nullptr, NameOf(page), page.parameter);
  }
  for (const HostItem& item : hostItems) {
    if (item.parent) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(placed[item.parent]));
  }
  LPARAM selected = host.prefsSelectWhileFilling;
  if (HTREEITEM start = selected >= 0 ? host.TreeItemOfParameter(selected) : nullptr) {
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(start));
  }
}

void ShowTreeItem(Host& host, LPARAM parameter) {
  DialogState& state = StateOf(host);
  ++state.showings;
  if (host.pageDialog) {
    HWND going = host.pageDialog;
    host.pageDialog = nullptr;
    DestroyWindow(going);
  }
  host.shownParameter = parameter;
  if (!host.prefsDialog || parameter < FIRST_PAGE_PARAMETER) return;
  const void* record = nullptr;
  for (const PrefsPage& page : host.prefsPages) {
    if (page.parameter == parameter) record = page.record;
  }
  if (!record) return;

  // The page dialog gets a copy, made afresh at each showing, that stays put
  // while the page is shown.
  std::memcpy(state.pageRecordCopy, record, PAGE_RECORD_BYTES);
  const RecordSeen copy = Seen(state.pageRecordCopy);
  PageShown shown = {};
  shown.instance = copy.instance;
  shown.dialogId = copy.dialogId & 0xFFFF;
  shown.dialogProc = copy.dialogProc;
  shown.parent = host.prefsDialog;
  std::memcpy(shown.seen, state.pageRecordCopy, PAGE_RECORD_BYTES);
  shown.creationParameter = state.pageRecordCopy;
  shown.parameter = int(parameter);
  size_t logIndex = host.pagesShown.size();
  host.pagesShown.push_back(shown);
  int showing = state.showings;

  HWND window = CreateDialogParamW(copy.instance, MAKEINTRESOURCEW(copy.dialogId & 0xFFFF), host.prefsDialog,
                                   copy.dialogProc, reinterpret_cast<LPARAM>(state.pageRecordCopy));
  host.pagesShown[logIndex].window = window;
  if (!window) return;
  // Another item shown while this page was being created (its own procedure may
  // select one) wins: two pages never stand side by side.
  if (showing != state.showings || !host.prefsDialog) {
    DestroyWindow(window);
    return;
  }
  host.pageDialog = window;
  RECT area = {};
  if (HWND marker = GetDlgItem(host.prefsDialog, IDC_SIM_PREFS_PAGE_AREA)) {
    GetWindowRect(marker, &area);
    MapWindowPoints(nullptr, host.prefsDialog, reinterpret_cast<POINT*>(&area), 2);
  }
  // The z-order is left as created (last among the dialog's children): nothing
  // visible lies under the page, and the tree stays the dialog's first child.
  SetWindowPos(window, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNA);
}

void SelectItem(Host& host, HTREEITEM item, LPARAM parameter) {
  int before = StateOf(host).showings;
  SendMessageW(host.PrefsTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  // The tree tells nobody when the item was selected already (or a procedure in
  // front kept the news); the player shows the item afresh all the same.
  if (StateOf(host).showings == before) ShowTreeItem(host, parameter);
}

}  // namespace

LRESULT internal::PrefsRequest(Host& host, int request, WPARAM wParam) {
  const void* record = reinterpret_cast<const void*>(wParam);
  switch (request) {
    case code::ADD_PAGE_NARROW:
    case code::ADD_PAGE: {
      if (!record) return 0;
      int parameter = FIRST_PAGE_PARAMETER + StateOf(host).pagesRegistered++;
      PrefsPage page = {record, request == code::ADD_PAGE, parameter, nullptr};
      if (host.prefsDialog) page.item = Insert(host.PrefsTree(), nullptr, NameOf(page), page.parameter);
      host.prefsPages.push_back(page);
      return 0;
    }
    case code::REMOVE_PAGE: {
      int index = host.FindPrefsPage(record);
      if (index < 0) return 0;
      int parameter = host.prefsPages[size_t(index)].parameter;
      host.prefsPages.erase(host.prefsPages.begin() + index);
      if (!host.prefsDialog) return 0;
      // The record may be freed once this returns: its page dialog goes first,
      // then the item, whose removal may select and show another one.
      if (host.shownParameter == parameter) {
        HWND going = host.pageDialog;
        host.pageDialog = nullptr;
        host.shownParameter = -1;
        if (going) DestroyWindow(going);
      }
      if (HTREEITEM item = host.TreeItemOfParameter(parameter)) {
        SendMessageW(host.PrefsTree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
      }
      return 0;
    }
    case code::OPEN_PREFS_AT_PAGE: {
      if (!host.OpenPrefs()) return 0;
      int index = host.FindPrefsPage(record);
      if (index >= 0) host.ShowPrefsPage(index);
      return 0;
    }
  }
  return 0;
}

void internal::WindowGoing(Host& host, HWND window) {
  if (!window) return;
  if (window == host.prefsDialog) {
    host.prefsDialog = nullptr;
    host.pageDialog = nullptr;
    host.shownParameter = -1;
    for (PrefsPage& page : host.prefsPages) page.item = nullptr;
  } else if (window == host.pageDialog) {
    host.pageDialog = nullptr;
  }
}

void internal::ForgetPrefs(const Host& host) { states.erase(&host); }

HWND Host::OpenPrefs() {
  if (prefsDialog) return prefsDialog;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  // Called here, through the program's import of CreateDialogParamW, every time:
  // a plug-in may replace that import to stand in front of the dialog.
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SIM_PREFS), mainWindow, PrefsProc,
                                   reinterpret_cast<LPARAM>(this));
  if (!dialog) return nullptr;
  prefsDialog = dialog;
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

bool Host::ShowPrefsPage(int index) {
  if (!prefsDialog || index < 0 || index >= int(prefsPages.size())) return false;
  int parameter = prefsPages[size_t(index)].parameter;
  HTREEITEM item = TreeItemOfPage(index);
  if (!item) return false;
  SelectItem(*this, item, parameter);
  return pageDialog != nullptr && shownParameter == parameter;
}

bool Host::ShowHostItem(int parameter) {
  if (!prefsDialog || parameter >= FIRST_PAGE_PARAMETER) return false;
  HTREEITEM item = TreeItemOfParameter(parameter);
  if (!item) return false;
  SelectItem(*this, item, parameter);
  return true;
}

bool Host::ClosePrefs() {
  if (!prefsDialog) return true;
  HWND button = GetDlgItem(prefsDialog, IDCANCEL);
  SendMessageW(prefsDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return prefsDialog == nullptr;
}

HWND Host::PrefsTree() const { return prefsDialog ? GetDlgItem(prefsDialog, IDC_SIM_PREFS_TREE) : nullptr; }

HTREEITEM Host::TreeItemOfPage(int index) const {
  if (index < 0 || index >= int(prefsPages.size())) return nullptr;
  return TreeItemOfParameter(prefsPages[size_t(index)].parameter);
}

HTREEITEM Host::TreeItemOfParameter(LPARAM parameter) const {
  for (const PrefsTreeItem& item : PrefsTreeItems()) {
    if (item.parameter == parameter) return item.item;
  }
  return nullptr;
}

int Host::FindPrefsPage(const void* record) const {
  for (size_t i = 0; i < prefsPages.size(); ++i) {
    if (prefsPages[i].record == record) return int(i);
  }
  return -1;
}

std::vector<PrefsTreeItem> Host::PrefsTreeItems() const {
  std::vector<PrefsTreeItem> items;
  HWND tree = PrefsTree();
  if (tree) Walk(tree, Next(tree, nullptr, TVGN_ROOT), nullptr, 0, &items);
  return items;
}

void ClickTab(HWND tabControl, int tab) {
  RECT r;
  SendMessageW(tabControl, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(tabControl, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(tabControl, WM_LBUTTONUP, 0, at);
}

}  // namespace sim
