// The two texts of "Extra Options": the class name and the load-on-start entry.
// The change that opening the tab raises changes nothing; later changes reach
// the settings at once; Browse, Clear and the file types the player offers.
#include <string>
#include <vector>

#include "filedialog.h"
#include "page.h"
#include "resources/resource.h"
#include "state/settings.h"

using namespace options_test;

namespace {

const wchar_t QUERY[] = L"?genre HAS \"rock\"";

std::wstring Executable() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// A file the open-file dialog can choose: it must exist, in an existing folder.
std::wstring MakeFile(const sim::Host& host, const wchar_t* name) {
  std::wstring path = host.iniDirectory + L"\\" + name;
  host.WriteFile(path, "#EXTM3U\r\n");
  return path;
}

}  // namespace

TEST(Texts, OpeningTheTabNeitherRewritesTheLogonEntryNorTheLoadEntry) {
  OptionsPage page;
  page.registry.WriteRunValue(L"\"C:\\Program Files\\Other\\player.exe\" /min");
  page.Set(L"reg_class", L"MyPlayer");
  page.Set(L"file_load", QUERY);
  ASSERT_TRUE(page.Open(Tab::Extra));
  EXPECT_EQ(L"MyPlayer", page.Text(IDC_CLASS_NAME));
  EXPECT_EQ(QUERY, page.Text(IDC_LOAD_TEXT));
  std::wstring value;
  ASSERT_TRUE(page.registry.ReadRunValue(&value));
  EXPECT_EQ(L"\"C:\\Program Files\\Other\\player.exe\" /min", value) << "the entry found is shown, not rewritten";
  EXPECT_TRUE(page.Checked(IDC_RUN_AT_LOGON));

  // The first change the user makes counts.
  page.TypeMore(IDC_CLASS_NAME, L"2");
  ASSERT_TRUE(page.registry.ReadRunValue(&value));
  EXPECT_EQ(L"\"" + Executable() + L"\" /class=\"MyPlayer2\"", value);
  page.ClosePlayer();
  EXPECT_EQ(QUERY, page.Saved(L"file_load"));
  EXPECT_EQ(L"MyPlayer2", page.Saved(L"reg_class"));
}

TEST(Texts, EveryClassNameChangeRewritesTheEntryAndTheNameKeeps127Characters) {
  OptionsPage page;
  ASSERT_TRUE(page.Open(Tab::Extra));
  EXPECT_FALSE(page.Checked(IDC_RUN_AT_LOGON));
  EXPECT_FALSE(page.Enabled(IDC_CLASS_NAME));
  EXPECT_FALSE(page.Enabled(IDC_CLASS_NAME_LABEL));
  page.Click(IDC_RUN_AT_LOGON);
  EXPECT_TRUE(page.Enabled(IDC_CLASS_NAME));
  EXPECT_TRUE(page.Enabled(IDC_CLASS_NAME_LABEL));

  const std::wstring quoted = L"\"" + Executable() + L"\"";
  struct {
    bool whole;  // the text replaced, or one more character typed
    std::wstring typed;
    std::wstring argument;
  } steps[] = {
      {true, L"A", L" /class=\"A\""},
      {false, L"b", L" /class=\"Ab\""},
      {true, L"", L""},
      {true, std::wstring(127, L'c'), L" /class=\"" + std::wstring(119, L'c')},
      {false, L"d", L" /class=\"" + std::wstring(119, L'c')},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(sim::Narrow(step.typed));
    if (step.whole) page.Type(IDC_CLASS_NAME, step.typed);
    else page.TypeMore(IDC_CLASS_NAME, step.typed);
    std::wstring value;
    ASSERT_TRUE(page.registry.ReadRunValue(&value));
    EXPECT_EQ(quoted + step.argument, value);
  }
  EXPECT_EQ(std::wstring(127, L'c') + L"d", page.Text(IDC_CLASS_NAME)) << "the edit takes a 128th character";
  EXPECT_EQ(1u, page.registry.RunValueNames().size());
  page.ClosePlayer();
  EXPECT_EQ(std::wstring(127, L'c'), page.Saved(L"reg_class"));
}

TEST(Texts, BrowseStartsFromTheEntryOrEmptyForAQueryAndKeepsItWhenCancelled) {
  struct {
    const char* name;
    std::wstring start;
    bool choose;
    std::wstring startsWith;  // the dialog's file name field when it opened
  } cases[] = {
      {"a query, cancelled", QUERY, false, L""},
      {"a query, a file chosen", QUERY, true, L""},
      {"a file, cancelled", L"start.m3u", false, L"start.m3u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsPage page;
    page.Set(L"options", long(OPT_LOAD_ON_START));
    // A file name shows without its folder, which the dialog opens.
    std::wstring start = c.start[0] == L'?' ? c.start : MakeFile(page.host, c.start.c_str());
    page.Set(L"file_load", start);
    ASSERT_TRUE(page.Open(Tab::Extra));
    std::wstring chosen = c.choose ? MakeFile(page.host, L"chosen.m3u") : L"";
    sim::OpenFileUser user(chosen);
    page.host.ClearLog();
    page.Click(IDC_LOAD_BROWSE);
    ASSERT_EQ(1u, user.seen.size()) << "one open-file dialog";
    const sim::OpenFileDialogSeen& seen = user.seen[0];
    EXPECT_EQ(c.startsWith, seen.fileName);
    EXPECT_EQ(L"Load file / playlist when Winamp starts", seen.title);
    EXPECT_EQ(page.host.prefsDialog, seen.owner) << "owned through the page";
    std::vector<std::wstring> types = {L"All supported types", L"Playlists", L"All files (*.*)"};
    EXPECT_EQ(types, seen.fileTypes) << "the player's file types";
    EXPECT_FALSE(seen.readOnlyBoxShown);
    EXPECT_TRUE(seen.resizable);

    std::wstring now = c.choose ? chosen : start;
    EXPECT_EQ(now, page.Text(IDC_LOAD_TEXT));
    ASSERT_EQ(1, page.host.CountRequests(sim::code::GET_FILE_TYPE_FILTER));
    EXPECT_EQ(1u, page.host.Requests(sim::code::GET_FILE_TYPE_FILTER)[0].wParam);
    ASSERT_FALSE(sim::FileTypeFiltersHandedOut().empty());
    // The player's list comes from GlobalAlloc(GPTR) and goes back to GlobalFree alone.
    const sim::FileTypeFilterHandedOut& list = sim::FileTypeFiltersHandedOut().back();
    EXPECT_TRUE(list.freedWithGlobalFree);
    EXPECT_FALSE(list.freedOtherwise);
    page.ClosePlayer();
    EXPECT_EQ(now, page.Saved(L"file_load"));
  }
}

TEST(Texts, BrowseTakesOnlyAFileTypeListOfThePlayersThatEndsInsideItsBlock) {
  static const wchar_t STATIC_LIST[] = L"Not the player's\0*.*\0";
  // A block of the player's heap whose list runs to the block's end.
  HGLOBAL unended = GlobalAlloc(GPTR, 8 * sizeof(wchar_t));
  wmemset(static_cast<wchar_t*>(unended), L'x', 8);
  using FilterList = sim::Misbehaviour::FilterList;
  struct {
    const char* name;
    LRESULT answer;      // through the code's plain answer when kind is Fresh
    FilterList kind;     // how the player hands out its own list
    bool freed;          // the list the player handed out goes back to GlobalFree
  } cases[] = {
      {"no list", 0, FilterList::Fresh, false},
      {"a player that does not handle the request", 1, FilterList::Fresh, false},
      {"a pointer to no block", reinterpret_cast<LRESULT>(STATIC_LIST), FilterList::Fresh, false},
      {"a list without its end", reinterpret_cast<LRESULT>(unended), FilterList::Fresh, false},
      {"the player's own static list", 0, FilterList::Static, false},
      {"a list whose one terminator is the block's last unit", 0, FilterList::OneTerminator, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsPage page;
    if (c.kind == FilterList::Fresh) {
      page.host.options.misbehave.numberAnswers[sim::code::GET_FILE_TYPE_FILTER] = c.answer;
    }
    page.host.options.misbehave.fileTypeFilter = c.kind;
    page.Set(L"options", long(OPT_LOAD_ON_START));
    page.Set(L"file_load", QUERY);
    ASSERT_TRUE(page.Open(Tab::Extra));
    size_t handedOutBefore = sim::FileTypeFiltersHandedOut().size();
    sim::OpenFileUser user(L"");
    page.Click(IDC_LOAD_BROWSE);
    ASSERT_EQ(1u, user.seen.size()) << "the dialog opens without the player's file types";
    const std::vector<std::wstring>& types = user.seen[0].fileTypes;
    EXPECT_TRUE(types.empty() || (types.size() == 1 && types[0].empty())) << types[0];
    EXPECT_EQ(QUERY, page.Text(IDC_LOAD_TEXT));
    if (c.kind != FilterList::Fresh) {
      // Only what the player handed out for the caller is freed, and only by GlobalFree.
      ASSERT_EQ(handedOutBefore + 1, sim::FileTypeFiltersHandedOut().size());
      const sim::FileTypeFilterHandedOut& list = sim::FileTypeFiltersHandedOut().back();
      EXPECT_EQ(c.freed, list.freedWithGlobalFree);
      EXPECT_FALSE(list.freedOtherwise);
    }
  }
}

TEST(Texts, ASaveWhileTheOpenFileDialogIsOpenKeepsTheQuery) {
  OptionsPage page;
  page.Set(L"options", long(OPT_LOAD_ON_START));
  page.Set(L"file_load", QUERY);
  page.Set(L"interval", 1);
  ASSERT_TRUE(page.Open(Tab::Extra));
  bool ticked = false;
  // The player's main window goes on taking messages: the save timer ticks.
  sim::OpenFileUser user(L"", [&] {
    ticked = page.host.PumpUntil([&] { return page.Saved(L"track") == L"-2"; }, 5000);
  });
  page.Click(IDC_LOAD_BROWSE);
  ASSERT_EQ(1u, user.seen.size());
  ASSERT_TRUE(ticked) << "a periodic save during the dialog";
  EXPECT_EQ(QUERY, page.Saved(L"file_load"));
}

TEST(Texts, ClearEmptiesTheLoadEntry) {
  OptionsPage page;
  page.Set(L"options", long(OPT_LOAD_ON_START));
  page.Set(L"file_load", L"C:\\Music\\start.m3u");
  ASSERT_TRUE(page.Open(Tab::Extra));
  page.Click(IDC_LOAD_CLEAR);
  EXPECT_EQ(L"", page.Text(IDC_LOAD_TEXT));
  page.ClosePlayer();
  EXPECT_EQ(L"", page.Saved(L"file_load"));
}

TEST(Texts, TypingTheLoadEntryTakesItCutTo1023Characters) {
  OptionsPage page;
  page.Set(L"options", long(OPT_LOAD_ON_START));
  ASSERT_TRUE(page.Open(Tab::Extra));
  page.Type(IDC_LOAD_TEXT, std::wstring(1030, L'f'));
  page.ClosePlayer();
  EXPECT_EQ(std::wstring(1023, L'f'), page.Saved(L"file_load"));
}
