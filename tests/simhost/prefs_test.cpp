// The simulated player's Preferences dialog, driven with page records of the test
// program's own: the tree, the page dialogs it creates and how it creates them.
// Every test of the plug-in's pages stands on this behaviour.
#include <gtest/gtest.h>

#include <cstddef>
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
// and writes the last two of its three host words.
struct TestRecord {
  HINSTANCE instance;
  int dialogId;
  DLGPROC dialogProc;
  const void* name;
  int where;     // the plug-in's place word
  DWORD id;      // the player's: the page's tree item parameter
  DWORD next;    // the player's: 1 for ADD_PAGE, 0 for ADD_PAGE_NARROW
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

// Where the player puts pages, by their place words, as it builds its tree.
// Each row is an item in display order; `only` says when the row is there.
enum Only { ALWAYS, WITH_LIBRARY, OUTSIDE_SAFE_MODE };
struct TreeRow {
  LPARAM parameter;
  const wchar_t* text;
  LPARAM parent;  // -1 a root item
  Only only;
};

// The pages of the build test, in registration order: a place word, or the
// address of an earlier page's record (`under` its index).
const INT_PTR NO_RECORD = 0x7FFF0000;  // the address of no registered record
struct PageAt {
  const wchar_t* name;
  INT_PTR where;
  int under;  // -1: the word is `where`
};
const PageAt BUILT_PAGES[] = {
    {L"Gen A", 0, -1},       {L"Lib", 6, -1},         {L"Top A", -1, -1},        {L"Skin", 2, -1},
    {L"Plug", 1, -1},        {L"Top B", -2, -1},      {L"Child", 0, 0},          {L"Gen B", 0, -1},
    {L"Three", 3, -1},       {L"Minus seven", -7, -1}, {L"Grandchild", 0, 6},    {L"Stranger", NO_RECORD, -1},
    {L"Top A2", -1, -1},     {L"Self", 0, 13},
};
const TreeRow BUILT_TREE[] = {
    {0, L"General Preferences", -1, ALWAYS},
    {1, L"File Types", 0, ALWAYS},
    {23, L"Playlist", 0, ALWAYS},
    {21, L"Titles", 0, ALWAYS},
    {42, L"Playback", 0, ALWAYS},
    {25, L"Localization", 0, ALWAYS},
    {60, L"Gen A", 0, ALWAYS},
    {66, L"Child", 60, ALWAYS},
    {70, L"Grandchild", 66, ALWAYS},
    {67, L"Gen B", 0, ALWAYS},
    {6, L"Media Library", -1, WITH_LIBRARY},
    {61, L"Lib", 6, WITH_LIBRARY},
    {62, L"Top A", -1, ALWAYS},
    {72, L"Top A2", -1, ALWAYS},
    {40, L"Skins", -1, ALWAYS},
    {22, L"Classic Skins", 40, ALWAYS},
    {63, L"Skin", 40, ALWAYS},
    {30, L"Plug-ins", -1, ALWAYS},
    {31, L"Input", 30, ALWAYS},
    {32, L"Output", 30, ALWAYS},
    {33, L"Visualization", 30, OUTSIDE_SAFE_MODE},
    {34, L"DSP/Effect", 30, OUTSIDE_SAFE_MODE},
    {35, L"General Purpose", 30, ALWAYS},
    {64, L"Plug", 30, ALWAYS},
    {65, L"Top B", -1, ALWAYS},
};

// The tree as (parameter, text, parent) in display order.
std::vector<std::wstring> Rows(const std::vector<PrefsTreeItem>& items) {
  std::vector<std::wstring> rows;
  for (const PrefsTreeItem& item : items) {
    rows.push_back(std::to_wstring(item.parameter) + L" " + item.text + L" under " +
                   std::to_wstring(ParentOf(items, item)));
  }
  return rows;
}

struct BuildCase {
  const char* name;
  bool library;
  bool safeMode;
};
const BuildCase buildCases[] = {
    {"with the media library", true, false},
    {"without the media library: 6 not shown, -1 after General Preferences", false, false},
    {"in safe mode", true, true},
};

TEST_F(PrefsDialog, TreeBuiltWithThePlayersItemsAndPagesByTheirPlaceWords) {
  const size_t count = sizeof BUILT_PAGES / sizeof BUILT_PAGES[0];
  for (const BuildCase& c : buildCases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    options.safeMode = c.safeMode;
    Host fresh(options);
    fresh.library.present = c.library;
    std::vector<TestRecord> records(count, wide);
    for (size_t i = 0; i < count; ++i) {
      records[i].name = BUILT_PAGES[i].name;
      int under = BUILT_PAGES[i].under;
      records[i].where = int(under >= 0 ? reinterpret_cast<INT_PTR>(&records[size_t(under)]) : BUILT_PAGES[i].where);
    }
    for (const TestRecord& record : records) fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&record), ADD_WIDE);
    for (const TestRecord& record : records) EXPECT_EQ(0u, record.id) << "written only when the tree is built";
    ASSERT_TRUE(fresh.OpenPrefs());
    EXPECT_TRUE(fresh.pagesShown.empty()) << "opening from the menu shows no page";

    std::vector<PrefsTreeItem> items = fresh.PrefsTreeItems();
    std::vector<std::wstring> expected;
    for (const TreeRow& row : BUILT_TREE) {
      if ((row.only == WITH_LIBRARY && !c.library) || (row.only == OUTSIDE_SAFE_MODE && c.safeMode)) continue;
      expected.push_back(std::to_wstring(row.parameter) + L" " + row.text + L" under " + std::to_wstring(row.parent));
    }
    EXPECT_EQ(expected, Rows(items));
    // The player keeps each record itself and writes its parameter in the id
    // word of each page it shows; the others keep 0.
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(&records[i], fresh.prefsPages[i].record);
      bool shown = fresh.TreeItemOfParameter(LPARAM(60 + i)) != nullptr;
      EXPECT_EQ(shown ? DWORD(60 + i) : 0u, records[i].id);
      EXPECT_EQ(1u, records[i].next);
    }
    fresh.ClosePrefs();
  }
}

// Added while the dialog is open: 0, 1, 2 and 6 last under their item, any
// negative word last at the top level until the next build, the address of a
// page shown last under it, anything else not at all.
struct LateCase {
  const wchar_t* name;
  INT_PTR where;   // ignored with `underFirst`
  bool underFirst; // the word is the address of the page registered before the dialog opened
  LPARAM parent;   // -1 the top level, -2 not added
};
const LateCase lateCases[] = {
    {L"Late 0", 0, false, 0},         {L"Late 6", 6, false, 6},          {L"Late 2", 2, false, 40},
    {L"Late 1", 1, false, 30},        {L"Late -1", -1, false, -1},       {L"Late -5", -5, false, -1},
    {L"Late 3", 3, false, -2},        {L"Late 65535", 65535, false, -2}, {L"Late under", 0, true, 60},
    {L"Late stranger", NO_RECORD, false, -2},
};

TEST_F(PrefsDialog, PagesAddedToTheOpenDialogGoLastUnderTheirItem) {
  Send(ADD_WIDE, &wide);
  ASSERT_TRUE(host.OpenPrefs());
  const size_t count = sizeof lateCases / sizeof lateCases[0];
  std::vector<TestRecord> records(count, wide);
  for (size_t i = 0; i < count; ++i) {
    const LateCase& c = lateCases[i];
    SCOPED_TRACE(testing::Message() << Narrow(c.name));
    records[i].name = c.name;
    records[i].id = 0;
    records[i].where = int(c.underFirst ? reinterpret_cast<INT_PTR>(&wide) : c.where);
    Send(ADD_WIDE, &records[i]);
    std::vector<PrefsTreeItem> items = host.PrefsTreeItems();
    const PrefsTreeItem* added = nullptr;
    for (const PrefsTreeItem& item : items) {
      if (item.text == c.name) added = &item;
    }
    if (c.parent == -2) {
      EXPECT_EQ(nullptr, added);
      EXPECT_EQ(0u, records[i].id);
      continue;
    }
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(c.parent, ParentOf(items, *added));
    EXPECT_EQ(nullptr, reinterpret_cast<HTREEITEM>(SendMessageW(host.PrefsTree(), TVM_GETNEXTITEM, TVGN_NEXT,
                                                                reinterpret_cast<LPARAM>(added->item))))
        << "last under its parent";
    EXPECT_EQ(DWORD(added->parameter), records[i].id);
  }
  // Built afresh, a negative word other than -1 and -2 is not shown.
  ASSERT_TRUE(host.ClosePrefs());
  ASSERT_TRUE(host.OpenPrefs());
  for (const PrefsTreeItem& item : host.PrefsTreeItems()) EXPECT_NE(L"Late -5", item.text);
  host.ClosePrefs();
}

TEST_F(PrefsDialog, WithoutTheLibraryAPageAddedUnderItIsNotAdded) {
  host.library.present = false;
  ASSERT_TRUE(host.OpenPrefs());
  TestRecord library = wide;
  library.where = 6;
  Send(ADD_WIDE, &library);
  EXPECT_EQ(0u, PageItems().size());
  EXPECT_EQ(1u, host.prefsPages.size()) << "registered all the same";
  host.ClosePrefs();
}

// The record's three player words at offsets 16, 20 and 24: the player reads
// the first and writes the other two. The update codes write `next` again; no
// registration is checked against an earlier one.
TEST_F(PrefsDialog, ThePlayerWritesIdAndNextAndKeepsDuplicates) {
  static_assert(offsetof(TestRecord, where) == 16 && offsetof(TestRecord, id) == 20 &&
                    offsetof(TestRecord, next) == 24, "the published order");
  Send(ADD_NARROW, &narrow);
  EXPECT_EQ(0u, narrow.next);
  Send(ADD_WIDE, &wide);
  EXPECT_EQ(1u, wide.next);
  const struct {
    int code;
    const TestRecord* record;
    DWORD next;
  } updates[] = {{code::UPDATE_PAGE_NARROW, &wide, 0}, {code::UPDATE_PAGE, &wide, 1}, {code::UPDATE_PAGE, &narrow, 1}};
  for (const auto& u : updates) {
    Send(u.code, u.record);
    EXPECT_EQ(u.next, u.record->next);
  }
  Send(ADD_WIDE, &wide);
  ASSERT_EQ(3u, host.prefsPages.size());
  ASSERT_TRUE(host.OpenPrefs());
  std::vector<PrefsTreeItem> pages = PageItems();
  ASSERT_EQ(3u, pages.size());
  EXPECT_EQ(pages[1].text, pages[2].text) << "the same record twice, two items";
  EXPECT_EQ(62u, wide.id) << "the last item built for it";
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

namespace {

// Where the page dialog comes from: the record's instance, a loaded module of
// the instance's name with ".dll", the player's own module for a null
// instance, and the player's failure page when none holds the template.
enum From { INSTANCE, SAME_NAME, PLAYER, FAILURE };
struct MadeCase {
  const char* name;
  const wchar_t* instanceFile;  // a copy of the framework's second plug-in (no template 100); null: the program
  bool nullInstance;
  int dialogId;
  bool sameNameLoaded;          // "pages.dll", a copy of gen_corvane.dll (template 100), is loaded
  From from;
};
const MadeCase madeCases[] = {
    {"the instance holds it", nullptr, false, 300, false, INSTANCE},
    {"a null instance: the player's own resources", nullptr, true, 301, false, PLAYER},
    {"only the module of the instance's name holds it", L"pages.lng", false, 100, true, SAME_NAME},
    {"the instance holds it before the module of its name", L"pages.lng", false, 200, true, INSTANCE},
    {"no module of the instance's name", L"pages.lng", false, 100, false, FAILURE},
    {"nowhere", nullptr, false, 999, false, FAILURE},
};

TEST_F(PrefsDialog, ThePageDialogIsMadeFromTheInstanceThenItsNamesakeThenTheFailurePage) {
  for (const MadeCase& c : madeCases) {
    SCOPED_TRACE(c.name);
    Host fresh;
    inits.clear();
    HMODULE instance = nullptr, sameName = nullptr;
    if (c.instanceFile) {
      std::wstring copy = fresh.iniDirectory + L"\\" + c.instanceFile;
      ASSERT_TRUE(CopyFileW(BesideProgram(L"prefs_user_plugin.dll").c_str(), copy.c_str(), FALSE));
      instance = LoadLibraryW(copy.c_str());
      ASSERT_TRUE(instance);
    }
    if (c.sameNameLoaded) {
      sameName = LoadLibraryW(fresh.CopyOfPlugin(L"pages.dll").c_str());
      ASSERT_TRUE(sameName);
    }
    TestRecord record = wide;
    record.instance = c.nullInstance ? nullptr : instance ? instance : GetModuleHandleW(nullptr);
    record.dialogId = c.dialogId;
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&record), ADD_WIDE);
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&record), OPEN_AT);

    ASSERT_EQ(1u, fresh.pagesShown.size());
    const PageShown& shown = fresh.pagesShown[0];
    ASSERT_TRUE(IsWindow(shown.window));
    EXPECT_EQ(fresh.pageDialog, shown.window);
    HINSTANCE expected = c.from == INSTANCE ? record.instance : c.from == SAME_NAME ? sameName : GetModuleHandleW(nullptr);
    EXPECT_EQ(expected, shown.createdFrom);
    EXPECT_EQ(c.from == FAILURE, shown.failurePage);
    // The page's own procedure runs on its own template only.
    EXPECT_EQ(c.from == FAILURE ? 0u : 1u, inits.size());
    if (!inits.empty()) EXPECT_EQ(static_cast<const void*>(&record), inits[0].parameter);
    if (c.from == FAILURE) EXPECT_EQ(L"The page could not be loaded.", WindowText(GetWindow(shown.window, GW_CHILD)));
    fresh.ClosePrefs();
    if (sameName) FreeLibrary(sameName);
    if (instance) FreeLibrary(instance);
  }
}

// Code 380 selects the item of the record's id word as it stands and brings
// the dialog forward; a record no tree was built with has id 0: General
// Preferences, no page.
struct SelectCase {
  const char* name;
  int record;        // 0 the wide record (shown under General Preferences), 1 one added while open with 3, 2 none registered
  int writtenId;     // -1: as the player left it
  LPARAM selected;   // the parameter of the item selected
  bool pageShown;
};
const SelectCase selectCases[] = {
    {"a page shown", 0, -1, 60, true},
    {"an id the plug-in rewrote to another page's", 0, 61, 61, true},
    {"an id the plug-in rewrote to a player's item", 0, 21, 21, false},
    {"a page never built into the tree", 1, -1, 0, false},
    {"a record never registered", 2, -1, 0, false},
};

bool Above(HWND window, HWND below) {
  for (HWND w = GetWindow(below, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
    if (w == window) return true;
  }
  return false;
}

TEST_F(PrefsDialog, OpenAtPageSelectsByTheRecordsIdAndBringsTheDialogForward) {
  for (const SelectCase& c : selectCases) {
    SCOPED_TRACE(c.name);
    Host fresh;
    inits.clear();
    TestRecord first = wide, unbuilt = narrow, stranger = wide;
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&first), ADD_WIDE);
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&narrow), ADD_NARROW);
    ASSERT_TRUE(fresh.OpenPrefs());
    unbuilt.where = 3;
    unbuilt.id = 0;  // as a plug-in registers it
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&unbuilt), ADD_NARROW);
    TestRecord* records[] = {&first, &unbuilt, &stranger};
    TestRecord& record = *records[c.record];
    if (c.writtenId >= 0) record.id = DWORD(c.writtenId);
    if (c.record == 2) record.id = 0;
    ASSERT_TRUE(fresh.ShowHostItem(42));

    HWND other = CreateWindowExW(0, L"STATIC", L"in front", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    // Seen in the z-order, which other programs on the display leave alone.
    BringWindowToTop(other);
    ASSERT_TRUE(Above(other, fresh.prefsDialog));
    fresh.SendToMain(WM_USER, reinterpret_cast<WPARAM>(&record), OPEN_AT);
    EXPECT_TRUE(Above(fresh.prefsDialog, other));
    HTREEITEM selected =
        reinterpret_cast<HTREEITEM>(SendMessageW(fresh.PrefsTree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    EXPECT_EQ(fresh.TreeItemOfParameter(c.selected), selected);
    EXPECT_EQ(c.selected, fresh.shownParameter);
    EXPECT_EQ(c.pageShown, fresh.pageDialog != nullptr);
    DestroyWindow(other);
    fresh.ClosePrefs();
  }
}

}  // namespace
