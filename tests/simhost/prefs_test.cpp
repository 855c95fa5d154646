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

const int ADD_NARROW = 332, ADD_WIDE = 1332, REMOVE = 333, OPEN_AT = 380;
const int PREFS_TEMPLATE = 215, TREE_ID = 1173, AREA_ID = 1186;

// A page record as a plug-in lays it out; the player reads the first 28 bytes.
struct TestRecord {
  HINSTANCE instance;
  int dialogId;
  DLGPROC dialogProc;
  const void* name;
  DWORD hostWords[3];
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
      for (DWORD word : record->hostWords) EXPECT_EQ(0u, word) << "the player's words are written";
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
  TestRecord wide = {GetModuleHandleW(nullptr), 300, FirstPageProc, WIDE_NAME, {0, 0, 0}, 0xBEEF};
  TestRecord narrow = {GetModuleHandleW(nullptr), 0x70000 | 301, SecondPageProc, NARROW_NAME, {0, 0, 0}, 0xBEEF};
};

TEST_F(PrefsDialog, TreeHasHostItemsThenPagesInRegistrationOrder) {
  RegisterBoth();
  ASSERT_TRUE(host.OpenPrefs());
  EXPECT_TRUE(host.pagesShown.empty()) << "opening from the menu shows no page";
  EXPECT_EQ(GetDlgItem(host.prefsDialog, TREE_ID), host.PrefsTree());

  std::vector<PrefsTreeItem> items = host.PrefsTreeItems();
  ASSERT_GE(items.size(), 4u);
  size_t hostItems = items.size() - 2;
  bool nested = false;
  for (size_t i = 0; i < hostItems; ++i) {
    EXPECT_LT(items[i].parameter, FIRST_PAGE_PARAMETER);
    nested = nested || items[i].depth > 0;
  }
  EXPECT_TRUE(nested) << "a host item with children";
  EXPECT_EQ(0, items[0].depth);

  struct Expected {
    LPARAM parameter;
    const wchar_t* text;
  } expected[] = {{60, WIDE_NAME}, {61, L"Narrow page"}};
  for (int i = 0; i < 2; ++i) {
    const PrefsTreeItem& item = items[hostItems + size_t(i)];
    EXPECT_EQ(0, item.depth);
    EXPECT_EQ(expected[i].parameter, item.parameter);
    EXPECT_EQ(expected[i].text, item.text);
    EXPECT_EQ(item.item, host.prefsPages[size_t(i)].item);
    EXPECT_EQ(item.item, host.TreeItemOfPage(i));
  }
  EXPECT_TRUE(host.prefsPages[0].wide);
  EXPECT_FALSE(host.prefsPages[1].wide);

  // One registered while the dialog is open joins the end at once.
  TestRecord third = wide;
  third.name = L"Third";
  Send(ADD_WIDE, &third);
  std::vector<PrefsTreeItem> pages = PageItems();
  ASSERT_EQ(3u, pages.size());
  EXPECT_EQ(62, pages[2].parameter);
  EXPECT_EQ(L"Third", pages[2].text);
  EXPECT_EQ(host.PrefsTreeItems().back().item, pages[2].item);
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
    EXPECT_NE(static_cast<const void*>(&record), seen.parameter) << "a copy, not the record";
    EXPECT_EQ(0, std::memcmp(&record, seen.bytes, PAGE_RECORD_BYTES));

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
// and its notification) shows it again from a fresh copy of the record.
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
  EXPECT_EQ(0, std::memcmp(&wide, inits[1].bytes, PAGE_RECORD_BYTES)) << "copied again at this showing";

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
    EXPECT_EQ(61, pages[0].parameter);
    EXPECT_EQ(62, pages[1].parameter) << "parameters are never reused";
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

class ReplacedImport {
 public:
  ReplacedImport() : slot_(ImportSlot(GetModuleHandleW(nullptr), "user32.dll", "CreateDialogParamW")) {
    if (!slot_) return;
    realCreate = reinterpret_cast<CreateDialogParamRoutine>(*slot_);
    Write(reinterpret_cast<void*>(CountingCreate));
  }
  ~ReplacedImport() {
    if (slot_) Write(reinterpret_cast<void*>(realCreate));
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

}  // namespace
