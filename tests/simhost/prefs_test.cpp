// The simulated player's Preferences dialog, driven with page records of the test
// program's own: the tree, the page dialogs it creates and how it creates them.
// Every test of the plug-in's pages stands on this behaviour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simhost.h"

using namespace sim;

namespace {

const int ADD_NARROW = code::ADD_PAGE_NARROW, ADD_WIDE = code::ADD_PAGE, REMOVE = code::REMOVE_PAGE,
          OPEN_AT = code::OPEN_PREFS_AT_PAGE;
const int PREFS_TEMPLATE = 215, TREE_ID = 1173, AREA_ID = 1186;

// A page record as a plug-in lays it out; the player reads the first 28 bytes
// and writes two of its three host words.
struct TestRecord {
  HINSTANCE instance;
  int dialogId;
  DLGPROC dialogProc;
  const void* name;
  DWORD next;    // the player's: 1 for ADD_PAGE, 0 for ADD_PAGE_NARROW
  DWORD id;      // the player's: the page's tree item parameter
  int where;     // the plug-in's place word
  DWORD beyond;  // the plug-in's own: no concern of the player
};
static_assert(sizeof(TestRecord) == 32, "");

// What a page dialog procedure saw at its WM_INITDIALOG.
struct InitSeen {
  int page;  // 1 or 2: which procedure
  HWND window;
  const void* parameter;
  BYTE bytes[PAGE_RECORD_BYTES];
};
std::vector<InitSeen> inits;

INT_PTR PageInit(int page, HWND window, UINT message, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  InitSeen seen = {page, window, reinterpret_cast<const void*>(lParam), {}};
  std::memcpy(seen.bytes, seen.parameter, PAGE_RECORD_BYTES);
  inits.push_back(seen);
  return FALSE;
}
INT_PTR CALLBACK FirstPageProc(HWND w, UINT m, WPARAM, LPARAM l) { return PageInit(1, w, m, l); }
INT_PTR CALLBACK SecondPageProc(HWND w, UINT m, WPARAM, LPARAM l) { return PageInit(2, w, m, l); }

const wchar_t WIDE_NAME[] = L"Wide page \u00e9\u20ac";
const char NARROW_NAME[] = "Narrow page";

class PrefsDialog : public testing::Test {
 protected:
  void SetUp() override { inits.clear(); }
  void TearDown() override {
    for (const TestRecord* record : {&wide, &narrow}) {
      EXPECT_EQ(0, record->where) << "the place word is the plug-in's";
      EXPECT_EQ(0xBEEFu, record->beyond);
    }
  }

  // Both pages, the wide one first. The second id carries high bits that the
  // player ignores.
  void RegisterBoth() {
    Send(ADD_WIDE, &wide);
    Send(ADD_NARROW, &narrow);
  }
  void Send(int code, const TestRecord* record) { host.SendToMain(WM_USER, reinterpret_cast<WPARAM>(record), code); }

  std::vector<PrefsTreeItem> PageItems() const {
    std::vector<PrefsTreeItem> pages;
    for (const PrefsTreeItem& item : host.PrefsTreeItems()) {
      if (item.parameter >= FIRST_PAGE_PARAMETER) pages.push_back(item);
    }
    return pages;
  }
  HTREEITEM Selected() const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(host.PrefsTree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  }

  Host host;
  TestRecord wide = {GetModuleHandleW(nullptr), 300, FirstPageProc, WIDE_NAME, 0, 0, 0, 0xBEEF};
  TestRecord narrow = {GetModuleHandleW(nullptr), 0x70000 | 301, SecondPageProc, NARROW_NAME, 0, 0, 0, 0xBEEF};
};

// The parameter of an item's parent, or -1 for a root item.
LPARAM ParentOf(const std::vector<PrefsTreeItem>& items, const PrefsTreeItem& item) {
  for (const PrefsTreeItem& other : items) {
    if (other.item == item.parent) return other.parameter;
  }
  return -1;
}

// The player's own items, in display order, with their parameters and parents
// (-1 a root item), and where each place word puts a page.
struct TreeRow {
  LPARAM parameter;
  const wchar_t* text;
  LPARAM parent;
};
const TreeRow PLAYER_TREE[] = {
    {0, L"General Preferences", -1}, {1, L"File Types", 0},   {23, L"Playlist", 0},   {21, L"Titles", 0},
    {42, L"Playback", 0},            {25, L"Localization", 0}, {6, L"Media Library", -1}, {40, L"Skins", -1},
    {22, L"Classic Skins", 40},      {30, L"Plug-ins", -1},    {31, L"Input", 30},      {32, L"Output", 30},
    {33, L"Visualization", 30},      {34, L"DSP/Effect", 30},  {35, L"General Purpose", 30},
};

TEST_F(PrefsDialog, TreeHasThePlayersItemsAndPagesByTheirPlaceWords) {
  // Registered in this order; each lands after its parent's own children, in
  // registration order, and a negative word before "Skins".
  TestRecord general = wide, top = wide, plugIns = wide, skins = wide, general2 = wide, top2 = wide;
  general.name = L"General 0";
  top.name = L"Top -1";
  top.where = -1;
  plugIns.name = L"Plug-ins 1";
  plugIns.where = 1;
  skins.name = L"Skins 2";
  skins.where = 2;
  general2.name = L"General 0 again";
  top2.name = L"Top -7";
  top2.where = -7;
  for (const TestRecord* record : {&general, &top, &plugIns, &skins, &general2, &top2}) Send(ADD_WIDE, record);
  Send(ADD_NARROW, &narrow);
  ASSERT_TRUE(host.OpenPrefs());
  EXPECT_TRUE(host.pagesShown.empty()) << "opening from the menu shows no page";
  EXPECT_EQ(GetDlgItem(host.prefsDialog, TREE_ID), host.PrefsTree());

  const TreeRow expected[] = {
      {0, L"General Preferences", -1}, {1, L"File Types", 0}, {23, L"Playlist", 0}, {21, L"Titles", 0},
      {42, L"Playback", 0}, {25, L"Localization", 0}, {60, L"General 0", 0}, {64, L"General 0 again", 0},
      {66, L"Narrow page", 0}, {6, L"Media Library", -1}, {61, L"Top -1", -1}, {65, L"Top -7", -1},
      {40, L"Skins", -1}, {22, L"Classic Skins", 40}, {63, L"Skins 2", 40}, {30, L"Plug-ins", -1},
      {31, L"Input", 30}, {32, L"Output", 30}, {33, L"Visualization", 30}, {34, L"DSP/Effect", 30},
      {35, L"General Purpose", 30}, {62, L"Plug-ins 1", 30},
  };
  std::vector<PrefsTreeItem> items = host.PrefsTreeItems();
  ASSERT_EQ(sizeof expected / sizeof expected[0], items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].parameter, items[i].parameter);
    EXPECT_EQ(expected[i].text, items[i].text);
    EXPECT_EQ(expected[i].parent, ParentOf(items, items[i]));
  }
  // The player keeps each record itself and writes its two words there.
  const TestRecord* records[] = {&general, &top, &plugIns, &skins, &general2, &top2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(records[i], host.prefsPages[size_t(i)].record);
    EXPECT_EQ(DWORD(60 + i), records[i]->id);
    EXPECT_EQ(1u, records[i]->next) << "registered with a UTF-16 name";
  }
  EXPECT_EQ(66u, narrow.id);
  EXPECT_EQ(0u, narrow.next) << "registered with a narrow name";
  EXPECT_FALSE(host.prefsPages[6].wide);

  // Registered while the dialog is open: 0 goes last under General
  // Preferences, a negative word last at the top level.
  TestRecord late = wide, lateTop = wide;
  late.name = L"Late 0";
  lateTop.name = L"Late -3";
  lateTop.where = -3;
  Send(ADD_WIDE, &late);
  Send(ADD_WIDE, &lateTop);
  items = host.PrefsTreeItems();
  EXPECT_EQ(L"Late -3", items.back().text);
  EXPECT_EQ(-1, ParentOf(items, items.back()));
  EXPECT_EQ(68, items.back().parameter);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].text != L"Late 0") continue;
    EXPECT_EQ(0, ParentOf(items, items[i]));
    EXPECT_EQ(L"Media Library", items[i + 1].text) << "last under General Preferences";
    EXPECT_EQ(67, items[i].parameter);
  }
  EXPECT_EQ(67u, late.id);
  EXPECT_TRUE(host.ClosePrefs());
}

// Without the media library its item is missing, and a negative word puts the
// page after General Preferences.
TEST_F(PrefsDialog, WithoutTheLibraryTopLevelPagesFollowGeneralPreferences) {
  host.library.present = false;
  TestRecord top = wide;
  top.where = -1;
  Send(ADD_WIDE, &top);
  ASSERT_TRUE(host.OpenPrefs());
  std::vector<PrefsTreeItem> items = host.PrefsTreeItems();
  std::vector<std::wstring> roots;
  for (const PrefsTreeItem& item : items) {
    if (item.depth == 0) roots.push_back(item.text);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"General Preferences", WIDE_NAME, L"Skins", L"Plug-ins"}), roots);
  host.ClosePrefs();
}

// An item of parameter 256 or more (another plug-in's, or a marker of the
// player's) shows nothing and leaves the page shown.
TEST_F(PrefsDialog, AnItemOfParameter256OrMoreDoesNothing) {
  RegisterBoth();
  Send(OPEN_AT, &wide);
  HWND page = host.pageDialog;
  ASSERT_TRUE(IsWindow(page));
  for (LPARAM parameter : {LPARAM(256), LPARAM(0x7FFF)}) {
    TVINSERTSTRUCTW insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(L"Marker");
    insert.item.lParam = parameter;
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageW(host.PrefsTree(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    ASSERT_NE(nullptr, item);
    SendMessageW(host.PrefsTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(page, host.pageDialog);
    EXPECT_TRUE(IsWindow(page));
    EXPECT_EQ(1u, host.pagesShown.size());
  }
  // One below shows nothing and takes the page away, as the player's own items do.
  ASSERT_TRUE(host.ShowHostItem(42));
  EXPECT_FALSE(IsWindow(page));
  host.ClosePrefs();
}

// Code 380 opens the dialog when needed and shows the page as the player creates it.
struct OpenCase {
  const char* name;
  int page;          // 0 the wide record, 1 the narrow one
  bool openBefore;   // the dialog is open already
};
const OpenCase openCases[] = {
    {"wide page, dialog closed", 0, false},
    {"narrow page, dialog closed", 1, false},
    {"narrow page, dialog open", 1, true},
};

TEST_F(PrefsDialog, OpenAtPageCreatesThePageFromItsRecord) {
  for (const OpenCase& c : openCases) {
    SCOPED_TRACE(c.name);
    Host fresh;
    inits.clear();
    const TestRecord* records[] = {&wide, &narrow};
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&wide), ADD_WIDE);
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&narrow), ADD_NARROW);
    HWND before = c.openBefore ? fresh.OpenPrefs() : nullptr;
    const TestRecord& record = *records[c.page];

    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&record), OPEN_AT);
    ASSERT_TRUE(fresh.prefsDialog);
    if (before) EXPECT_EQ(before, fresh.prefsDialog);
    EXPECT_TRUE(IsWindowVisible(fresh.prefsDialog));
    ASSERT_TRUE(IsWindow(fresh.pageDialog)) << "the page exists when the request returns";
    EXPECT_EQ(fresh.prefsDialog, GetParent(fresh.pageDialog));
    EXPECT_TRUE(IsWindowVisible(fresh.pageDialog));

    ASSERT_EQ(1u, inits.size());
    const InitSeen& seen = inits[0];
    EXPECT_EQ(c.page + 1, seen.page) << "the record's procedure";
    EXPECT_EQ(fresh.pageDialog, seen.window);
    EXPECT_EQ(static_cast<const void*>(&record), seen.parameter) << "the record itself, not a copy";
    EXPECT_EQ(0, std::memcmp(&record, seen.bytes, PAGE_RECORD_BYTES));
    EXPECT_EQ(DWORD(fresh.prefsPages[size_t(c.page)].parameter), record.id) << "its tree item's parameter";

    ASSERT_EQ(1u, fresh.pagesShown.size());
    const PageShown& shown = fresh.pagesShown[0];
    EXPECT_EQ(record.instance, shown.instance);
    EXPECT_EQ(record.dialogId & 0xFFFF, shown.dialogId);
    EXPECT_EQ(record.dialogProc, shown.dialogProc);
    EXPECT_EQ(fresh.prefsDialog, shown.parent);
    EXPECT_EQ(seen.parameter, shown.creationParameter);
    EXPECT_EQ(0, std::memcmp(&record, shown.seen, PAGE_RECORD_BYTES));
    EXPECT_EQ(fresh.pageDialog, shown.window);

    // At the top left of the area marker, in the dialog's client coordinates.
    RECT area, page;
    GetWindowRect(GetDlgItem(fresh.prefsDialog, AREA_ID), &area);
    GetWindowRect(fresh.pageDialog, &page);
    EXPECT_EQ(area.left, page.left);
    EXPECT_EQ(area.top, page.top);
    EXPECT_EQ(fresh.TreeItemOfPage(c.page),
              reinterpret_cast<HTREEITEM>(SendMessageW(fresh.PrefsTree(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
  }
}

TEST_F(PrefsDialog, SecondOpenReusesTheDialogAndReplacesThePage) {
  RegisterBoth();
  Send(OPEN_AT, &wide);
  HWND dialog = host.prefsDialog, first = host.pageDialog;
  ASSERT_TRUE(IsWindow(first));
  Send(OPEN_AT, &narrow);
  EXPECT_EQ(dialog, host.prefsDialog);
  EXPECT_FALSE(IsWindow(first));
  ASSERT_TRUE(IsWindow(host.pageDialog));
  ASSERT_EQ(2u, inits.size());
  EXPECT_EQ(2, inits[1].page);
  EXPECT_EQ(host.pageDialog, inits[1].window);

  // At the page shown already, the page is shown afresh although the tree's
  // selection does not change.
  Send(OPEN_AT, &narrow);
  EXPECT_EQ(dialog, host.prefsDialog);
  ASSERT_EQ(3u, inits.size());
  EXPECT_EQ(2, inits[2].page);
  EXPECT_FALSE(IsWindow(inits[1].window));
  EXPECT_EQ(host.pageDialog, inits[2].window);
}

// A host item shows no page; clicking a page's item (the tree's own selection
// and its notification) shows it again from the record as it is then.
TEST_F(PrefsDialog, SelectionInTheTreeSwitchesPages) {
  RegisterBoth();
  Send(OPEN_AT, &wide);
  HWND first = host.pageDialog;
  ASSERT_TRUE(IsWindow(first));

  ASSERT_TRUE(host.ShowHostItem(1));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(nullptr, host.pageDialog);
  EXPECT_EQ(1u, host.pagesShown.size());

  wide.name = L"Renamed";
  SendMessageW(host.PrefsTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(host.TreeItemOfPage(0)));
  ASSERT_TRUE(IsWindow(host.pageDialog));
  ASSERT_EQ(2u, inits.size());
  EXPECT_EQ(1, inits[1].page);
  EXPECT_EQ(0, std::memcmp(&wide, inits[1].bytes, PAGE_RECORD_BYTES)) << "read again at this showing";

  SendMessageW(host.PrefsTree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(host.TreeItemOfPage(1)));
  ASSERT_EQ(3u, inits.size());
  EXPECT_EQ(2, inits[2].page);
  EXPECT_EQ(inits[2].window, host.pageDialog);
  EXPECT_FALSE(IsWindow(inits[1].window));
}

struct RemoveCase {
  const char* name;
  bool open;       // the dialog is open when the page goes
  bool shown;      // and shows that page
};
const RemoveCase removeCases[] = {
    {"dialog closed", false, false},
    {"dialog open, other item shown", true, false},
    {"dialog open, page shown", true, true},
};

TEST_F(PrefsDialog, RemovedPageLeavesTreeAndScreen) {
  for (const RemoveCase& c : removeCases) {
    SCOPED_TRACE(c.name);
    Host fresh;
    inits.clear();
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&wide), ADD_WIDE);
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&narrow), ADD_NARROW);
    if (c.open) fresh.OpenPrefs();
    if (c.shown) fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&wide), OPEN_AT);
    HWND page = fresh.pageDialog;

    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&wide), REMOVE);
    ASSERT_EQ(1u, fresh.prefsPages.size());
    EXPECT_EQ(&narrow, fresh.prefsPages[0].record);
    if (c.shown) EXPECT_FALSE(IsWindow(page));
    for (const InitSeen& seen : inits) {
      if (seen.page == 1) EXPECT_FALSE(IsWindow(seen.window)) << "the removed page's dialog is gone";
    }

    fresh.OpenPrefs();
    TestRecord later = wide;
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&later), ADD_WIDE);
    std::vector<PrefsTreeItem> pages;
    for (const PrefsTreeItem& item : fresh.PrefsTreeItems()) {
      if (item.parameter >= FIRST_PAGE_PARAMETER) pages.push_back(item);
    }
    ASSERT_EQ(2u, pages.size());
    // A tree built afresh numbers the pages from 60; one added to an open tree
    // takes a parameter no item there has.
    EXPECT_EQ(c.open ? 61 : 60, pages[0].parameter);
    EXPECT_EQ(pages[0].parameter + 1, pages[1].parameter);
    EXPECT_EQ(DWORD(pages[0].parameter), narrow.id);
    EXPECT_EQ(DWORD(pages[1].parameter), later.id);
  }
}

TEST_F(PrefsDialog, ClosingDestroysDialogAndPage) {
  const UINT closes[] = {WM_COMMAND, WM_CLOSE};
  RegisterBoth();
  for (UINT close : closes) {
    SCOPED_TRACE(close == WM_CLOSE ? "WM_CLOSE" : "Close button");
    Send(OPEN_AT, &narrow);
    HWND dialog = host.prefsDialog, page = host.pageDialog;
    ASSERT_TRUE(IsWindow(page));
    if (close == WM_CLOSE) SendMessageW(dialog, WM_CLOSE, 0, 0);
    else EXPECT_TRUE(host.ClosePrefs());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(nullptr, host.prefsDialog);
    EXPECT_EQ(nullptr, host.pageDialog);
    for (const PrefsPage& registered : host.prefsPages) EXPECT_EQ(nullptr, registered.item);
  }
  EXPECT_EQ(2u, inits.size()) << "each opening showed the page afresh";
}

// The player creates its dialog through its import of CreateDialogParamW, at
// the time of creation, so that a replaced import sees it; and it keeps working
// when the replacement puts another procedure in front of the player's.
void** ImportSlot(HMODULE module, const char* library, const char* function) {
  BYTE* base = reinterpret_cast<BYTE*>(module);
  auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
  for (; entry->Name; ++entry) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
    auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk));
    auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto named = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

using CreateDialogParamRoutine = HWND(WINAPI*)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);
CreateDialogParamRoutine realCreate;
std::vector<UINT_PTR> templatesCreated;
bool standInFront;
DLGPROC standInFor;
int standInMessages;

INT_PTR CALLBACK StandIn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ++standInMessages;
  return CallWindowProcW(reinterpret_cast<WNDPROC>(standInFor), dialog, message, wParam, lParam);
}

HWND WINAPI CountingCreate(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM parameter) {
  templatesCreated.push_back(reinterpret_cast<UINT_PTR>(name));
  if (standInFront && name == MAKEINTRESOURCEW(PREFS_TEMPLATE)) {
    standInFor = proc;
    proc = StandIn;
  }
  return realCreate(instance, name, parent, proc, parameter);
}

using CreateDialogParamNarrow = HWND(WINAPI*)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM);
CreateDialogParamNarrow realCreateNarrow;

HWND WINAPI CountingCreateNarrow(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM parameter) {
  templatesCreated.push_back(reinterpret_cast<UINT_PTR>(name));
  return realCreateNarrow(instance, name, parent, proc, parameter);
}

// The program's import of CreateDialogParamW (or, narrow, of CreateDialogParamA)
// replaced by a counting one while it lives.
class ReplacedImport {
 public:
  explicit ReplacedImport(bool narrow = false)
      : slot_(ImportSlot(GetModuleHandleW(nullptr), "user32.dll", narrow ? "CreateDialogParamA" : "CreateDialogParamW")),
        narrow_(narrow) {
    if (!slot_) return;
    if (narrow_) realCreateNarrow = reinterpret_cast<CreateDialogParamNarrow>(*slot_);
    else realCreate = reinterpret_cast<CreateDialogParamRoutine>(*slot_);
    Write(narrow_ ? reinterpret_cast<void*>(CountingCreateNarrow) : reinterpret_cast<void*>(CountingCreate));
  }
  ~ReplacedImport() {
    if (slot_) Write(narrow_ ? reinterpret_cast<void*>(realCreateNarrow) : reinterpret_cast<void*>(realCreate));
  }
  bool found() const { return slot_ != nullptr; }

 private:
  void Write(void* value) {
    DWORD old;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, old, &old);
  }
  void** slot_;
  bool narrow_;
};

TEST_F(PrefsDialog, CreatedThroughTheProgramsImport) {
  const bool standIns[] = {false, true};
  RegisterBoth();
  for (bool standIn : standIns) {
    SCOPED_TRACE(standIn ? "another procedure in front" : "counted only");
    templatesCreated.clear();
    standInFront = standIn;
    standInMessages = 0;
    inits.clear();
    {
      ReplacedImport replaced;
      ASSERT_TRUE(replaced.found());
      Send(OPEN_AT, &narrow);
      ASSERT_TRUE(host.prefsDialog);
      std::vector<UINT_PTR> expected = {PREFS_TEMPLATE, 301};
      EXPECT_EQ(expected, templatesCreated);
      EXPECT_EQ(2u, PageItems().size()) << "the tree was filled";
      ASSERT_TRUE(IsWindow(host.pageDialog));
      EXPECT_EQ(2, inits.back().page);
      ASSERT_TRUE(host.ShowPrefsPage(0));
      EXPECT_EQ(1, inits.back().page);
      EXPECT_TRUE(host.ClosePrefs());
    }
    if (standIn) EXPECT_GT(standInMessages, 0);
  }
}

// The A-form the framework's tests ask for: the dialog made with
// CreateDialogParamA through the program's import, working the same.
TEST_F(PrefsDialog, TheNarrowFormIsMadeThroughTheProgramsImportOfIt) {
  host.options.prefsDialogNarrow = true;
  RegisterBoth();
  templatesCreated.clear();
  {
    ReplacedImport replaced(true);
    ASSERT_TRUE(replaced.found());
    ASSERT_TRUE(host.OpenPrefs());
    EXPECT_EQ(std::vector<UINT_PTR>{PREFS_TEMPLATE}, templatesCreated);
    EXPECT_FALSE(IsWindowUnicode(host.prefsDialog));
    EXPECT_EQ(2u, PageItems().size()) << "the tree was filled";
    ASSERT_TRUE(host.ShowPrefsPage(1));
    EXPECT_EQ(2, inits.back().page);
    EXPECT_TRUE(host.ClosePrefs());
  }
}

}  // namespace
