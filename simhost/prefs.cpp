// The player's Preferences dialog: a tree of the player's own items and of the
// pages plug-ins register, and beside it the page dialog of the item selected.
#include <algorithm>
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
  int showings = 0;
  bool deletingItemOnly = false;  // a page's item is being deleted and nothing else done
};
std::map<const Host*, DialogState> states;

DialogState& StateOf(const Host& host) { return states[&host]; }

// The player's own items and their parameters; a parent comes before its
// children. The media library's item stands there only with the library present.
const int GENERAL_PREFERENCES = 0, MEDIA_LIBRARY = 6, SKINS = 40, CLASSIC_SKINS = 22, PLUG_INS = 30,
          GENERAL_PURPOSE = 35, VISUALIZATION = 33, DSP_EFFECT = 34;
struct HostItem {
  int parameter;
  const wchar_t* text;
  int parent;  // the parent's parameter; -1 for a root item
};
const HostItem hostItems[] = {
    {GENERAL_PREFERENCES, L"General Preferences", -1},
    {1, L"File Types", GENERAL_PREFERENCES},
    {23, L"Playlist", GENERAL_PREFERENCES},
    {21, L"Titles", GENERAL_PREFERENCES},
    {42, L"Playback", GENERAL_PREFERENCES},
    {25, L"Localization", GENERAL_PREFERENCES},
    {MEDIA_LIBRARY, L"Media Library", -1},
    {SKINS, L"Skins", -1},
    {CLASSIC_SKINS, L"Classic Skins", SKINS},
    {PLUG_INS, L"Plug-ins", -1},
    {31, L"Input", PLUG_INS},
    {32, L"Output", PLUG_INS},
    {VISUALIZATION, L"Visualization", PLUG_INS},
    {DSP_EFFECT, L"DSP/Effect", PLUG_INS},
    {GENERAL_PURPOSE, L"General Purpose", PLUG_INS},
};
// Items of this parameter or more are the player's markers: selecting one does nothing.
const LPARAM FIRST_INERT_PARAMETER = 256;

PageRecordWords& Words(const void* record) {
  return *static_cast<PageRecordWords*>(const_cast<void*>(record));
}
const PageRecordWords& Seen(const void* record) { return Words(record); }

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
          (header->code == TVN_SELCHANGEDW || header->code == TVN_SELCHANGEDA) && !StateOf(*host).deletingItemOnly) {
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

// The place words the player knows besides the address of a registered record:
// the item a page goes under (-1: the top level), and the place in words.
const INT_PTR TOP_AFTER_LIBRARY = -1, TOP_AFTER_PLUG_INS = -2;
const INT_PTR FIRST_RECORD_ADDRESS = 0x10000;
struct Place {
  INT_PTR where;
  int parent;
  const char* words;
};
const Place PLACES[] = {
    {0, GENERAL_PREFERENCES, "under General Preferences"},
    {6, MEDIA_LIBRARY, "under the media library's item"},
    {TOP_AFTER_LIBRARY, -1, "at the top level after the media library's item"},
    {2, SKINS, "under Skins"},
    {1, PLUG_INS, "under Plug-ins"},
    {TOP_AFTER_PLUG_INS, -1, "at the top level after Plug-ins"},
};

const Place* PlaceOf(INT_PTR where) {
  for (const Place& place : PLACES) {
    if (place.where == where) return &place;
  }
  return nullptr;
}

// The registered page whose record lies at `where`, or -1.
int PageAtAddress(const Host& host, INT_PTR where) {
  return where >= FIRST_RECORD_ADDRESS ? host.FindPrefsPage(reinterpret_cast<const void*>(where)) : -1;
}

bool Shown(const Host& host, const HostItem& item) {
  if (item.parameter == MEDIA_LIBRARY) return host.library.present;
  if (item.parameter == VISUALIZATION || item.parameter == DSP_EFFECT) return !host.options.safeMode;
  return true;
}

// The parameter a page added to the open dialog gets: one past every parameter in use.
int NextParameter(const Host& host) {
  int next = FIRST_PAGE_PARAMETER;
  for (const PrefsPage& page : host.prefsPages) next = std::max(next, page.parameter + 1);
  return next;
}

// The page's item; at a building of the tree, then the items of the pages
// placed under it, in registration order.
HTREEITEM InsertPage(Host& host, HWND tree, PrefsPage& page, HTREEITEM parent, bool building) {
  if (!host.options.misbehave.prefsWritesNoIds) Words(page.record).id = page.parameter;
  bool leftOut = page.parameter == host.options.misbehave.prefsLeaveOut;
  page.item = leftOut ? nullptr : Insert(tree, parent, NameOf(page), page.parameter);
  if (!page.item || !building) return page.item;
  HTREEITEM item = page.item;
  for (PrefsPage& child : host.prefsPages) {
    if (Seen(child.record).where == reinterpret_cast<INT_PTR>(page.record)) InsertPage(host, tree, child, item, true);
  }
  return item;
}

void FillPrefsTree(Host& host, HWND dialog) {
  host.prefsDialog = dialog;
  HWND tree = GetDlgItem(dialog, IDC_SIM_PREFS_TREE);
  // Pages get their parameters afresh, in registration order, each time the tree is built.
  for (size_t i = 0; i < host.prefsPages.size(); ++i) {
    host.prefsPages[i].parameter = FIRST_PAGE_PARAMETER + int(i);
    host.prefsPages[i].item = nullptr;
  }
  auto pagesAt = [&host, tree](INT_PTR where, HTREEITEM item) {
    for (PrefsPage& page : host.prefsPages) {
      if (Seen(page.record).where == where) InsertPage(host, tree, page, item, true);
    }
  };
  std::map<int, HTREEITEM> placed;
  int lastRoot = -1;
  const int FILLER = 50;
  // A root's children (and the pages placed there) are complete once the next root comes.
  auto closeRoot = [&](int root) {
    switch (root) {
      case GENERAL_PREFERENCES:
        pagesAt(0, placed[root]);
        if (!host.library.present) pagesAt(TOP_AFTER_LIBRARY, nullptr);
        break;
      case MEDIA_LIBRARY:
        pagesAt(6, placed[root]);
        pagesAt(TOP_AFTER_LIBRARY, nullptr);
        break;
      case SKINS: {
        HTREEITEM group = nullptr;
        for (int n = 0; n < host.prefsFillerItems; ++n) {
          if (n % 11 == 0) group = Insert(tree, placed[SKINS], L"Skin group " + std::to_wstring(n / 11), FILLER);
          else Insert(tree, group, L"Skin " + std::to_wstring(n), FILLER);
        }
        pagesAt(2, placed[root]);
        break;
      }
      case PLUG_INS:
        pagesAt(1, placed[root]);
        pagesAt(TOP_AFTER_PLUG_INS, nullptr);
        break;
    }
  };
  for (const HostItem& item : hostItems) {
    if (!Shown(host, item)) continue;
    if (item.parent < 0) {
      closeRoot(lastRoot);
      lastRoot = item.parameter;
    }
    placed[item.parameter] = Insert(tree, item.parent < 0 ? nullptr : placed[item.parent], item.text, item.parameter);
  }
  closeRoot(lastRoot);
  for (const auto& item : placed) {
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item.second));
  }
  LPARAM selected = host.prefsSelectWhileFilling;
  if (HTREEITEM start = selected >= 0 ? host.TreeItemOfParameter(selected) : nullptr) {
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(start));
  }
}

// Where a page registered while the dialog is open goes: last under the item
// of its place or of the page at its address, last at the top level for any
// negative word; false when the player adds no item for it.
bool LateParent(const Host& host, INT_PTR where, HTREEITEM* parent) {
  *parent = nullptr;
  if (where < 0) return true;
  const Place* place = PlaceOf(where);
  int page = PageAtAddress(host, where);
  if (place) *parent = host.TreeItemOfParameter(place->parent);
  else if (page >= 0) *parent = host.prefsPages[size_t(page)].item ? host.TreeItemOfPage(page) : nullptr;
  return *parent != nullptr;
}

INT_PTR CALLBACK FailurePageProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The loaded module named as the instance's file with ".dll" for its extension, or 0.
HMODULE ModuleOfSameName(HINSTANCE instance) {
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(instance, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::wstring name(path);
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  HMODULE module = GetModuleHandleW((name + L".dll").c_str());
  return module == instance ? nullptr : module;
}

void ShowTreeItem(Host& host, LPARAM parameter) {
  DialogState& state = StateOf(host);
  ++state.showings;
  if (parameter >= FIRST_INERT_PARAMETER) return;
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

  // The page dialog is given the plug-in's own record.
  const PageRecordWords& words = Seen(record);
  PageShown shown = {};
  shown.instance = words.instance;
  shown.dialogId = words.dialogId & 0xFFFF;
  shown.dialogProc = words.dialogProc;
  shown.parent = host.prefsDialog;
  std::memcpy(shown.seen, record, PAGE_RECORD_BYTES);
  shown.creationParameter = record;
  shown.parameter = int(parameter);
  size_t logIndex = host.pagesShown.size();
  host.pagesShown.push_back(shown);
  int showing = state.showings;

  // From the record's instance (a null one is the player's own), then from a
  // loaded module of the instance's name, then the player's failure page.
  HINSTANCE player = GetModuleHandleW(nullptr);
  HINSTANCE from = words.instance ? words.instance : player;
  LPCWSTR dialogTemplate = MAKEINTRESOURCEW(words.dialogId & 0xFFFF);
  LPARAM creation = reinterpret_cast<LPARAM>(record);
  HWND window = CreateDialogParamW(from, dialogTemplate, host.prefsDialog, words.dialogProc, creation);
  bool still = showing == state.showings && host.prefsDialog;
  HMODULE sameName = words.instance && !window && still ? ModuleOfSameName(words.instance) : nullptr;
  if (sameName) {
    from = sameName;
    window = CreateDialogParamW(from, dialogTemplate, host.prefsDialog, words.dialogProc, creation);
    still = showing == state.showings && host.prefsDialog;
  }
  if (!window && still) {
    from = player;
    host.pagesShown[logIndex].failurePage = true;
    window = CreateDialogParamW(player, MAKEINTRESOURCEW(IDD_SIM_PREFS_FAILED_PAGE), host.prefsDialog, FailurePageProc,
                                creation);
  }
  host.pagesShown[logIndex].createdFrom = from;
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
      // The player keeps the record itself, not a copy, marks its kind in it,
      // and looks for no earlier registration of it.
      PrefsPage page = {record, request == code::ADD_PAGE, NextParameter(host), nullptr};
      Words(record).next = page.wide ? 1 : 0;
      HTREEITEM under = nullptr;
      if (host.prefsDialog && LateParent(host, Seen(record).where, &under)) {
        InsertPage(host, host.PrefsTree(), page, under, false);
      }
      host.prefsPages.push_back(page);
      return 0;
    }
    case code::UPDATE_PAGE_NARROW:
    case code::UPDATE_PAGE:
      if (record && host.FindPrefsPage(record) >= 0) Words(record).next = request == code::UPDATE_PAGE ? 1 : 0;
      return 0;
    case code::REMOVE_PAGE: {
      int index = host.FindPrefsPage(record);
      if (index < 0) return 0;
      int parameter = host.prefsPages[size_t(index)].parameter;
      host.prefsPages.erase(host.prefsPages.begin() + index);
      if (!host.prefsDialog) return 0;
      // The record may be freed once this returns: its page dialog goes first,
      // then the item, whose removal may select and show another one.
      if (host.shownParameter == parameter && !host.options.misbehave.prefsRemoveKeepsPage) {
        HWND going = host.pageDialog;
        host.pageDialog = nullptr;
        host.shownParameter = -1;
        if (going) DestroyWindow(going);
      }
      if (HTREEITEM item = host.TreeItemOfParameter(parameter)) {
        // Bent: the item goes and the selection moves, and nothing is shown for it.
        StateOf(host).deletingItemOnly = host.options.misbehave.prefsRemoveKeepsPage;
        SendMessageW(host.PrefsTree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
        StateOf(host).deletingItemOnly = false;
      }
      return 0;
    }
    case code::OPEN_PREFS_AT_PAGE: {
      if (!host.OpenPrefs()) return 0;
      // The item is the one of the record's `id` word as it stands: 0, General
      // Preferences, for a record no tree was built with.
      LPARAM parameter = record ? Seen(record).id : 0;
      if (HTREEITEM item = host.TreeItemOfParameter(parameter)) SelectItem(host, item, parameter);
      BringWindowToTop(host.prefsDialog);
      SetForegroundWindow(host.prefsDialog);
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
  // Through the language service, which calls the program's import of
  // CreateDialogParamW (or A) every time: a plug-in may replace that import to
  // stand in front of the dialog. No language pack is installed.
  HWND dialog = internal::CreatePlayerDialog(nullptr, IDD_SIM_PREFS, mainWindow, PrefsProc,
                                             reinterpret_cast<LPARAM>(this), options.prefsDialogNarrow);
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

std::string PlaceOfWord(const Host& host, INT_PTR where) {
  if (const Place* place = PlaceOf(where)) return place->words;
  int page = PageAtAddress(host, where);
  return page >= 0 ? "under page " + std::to_string(page) : "not shown";
}

void ClickTab(HWND tabControl, int tab) {
  RECT r;
  SendMessageW(tabControl, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(tabControl, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(tabControl, WM_LBUTTONUP, 0, at);
}

}  // namespace sim
