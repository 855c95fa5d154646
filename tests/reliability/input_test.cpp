// Bad input through the real DLL: a hostile language pack over every text the
// plug-in takes from the language service, odd answers of the player, and a
// seeded random run over every key of the settings section. The plug-in stays
// up, every text it shows is cut or empty as it should be, and nobody's keys in
// the player's INI change.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>

#include "base/host_codes.h"
#include "page.h"
#include "player_tap.h"
#include "prefs/prefs.h"
#include "resources/resource.h"
#include "session.h"
#include "filedialog.h"
#include "simhost.h"
#include "state/settings.h"

using options_test::OptionsPage;
using options_test::Tab;

namespace {

const int LANGUAGE_TEXTS[] = {IDS_BROWSE_TITLE, IDS_SAVE_NOTHING_ELSE, IDS_SAVE_PLAYLIST,
                              IDS_SAVE_PLAYLIST_AND_SETTINGS, IDS_UNINSTALL_QUESTION, IDS_DESCRIPTION,
                              IDS_TAB_AUTOPLAY, IDS_TAB_EXTRA, IDS_HELP_1, IDS_HELP_2, IDS_HELP_3, IDS_HELP_4,
                              IDS_HELP_5, IDS_HELP_6, IDS_PAGE_NAME, IDS_ABOUT};

std::wstring WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(size_t(length) + 1, L'\0');
  GetWindowTextW(window, &text[0], length + 1);
  text.resize(size_t(length));
  return text;
}

std::wstring TabCaption(HWND tabs, int tab) {
  std::wstring text(6000, L'\0');
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = &text[0];
  item.cchTextMax = int(text.size());
  SendMessageW(tabs, TCM_GETITEMW, WPARAM(tab), reinterpret_cast<LPARAM>(&item));
  text.resize(wcslen(text.c_str()));
  return text;
}

std::wstring ListItem(HWND list, int index) {
  LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(index), 0);
  if (length < 0) return L"<none>";
  std::wstring text(size_t(length) + 1, L'\0');
  SendMessageW(list, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(size_t(length));
  return text;
}

// Long texts are compared whole but shown by their length and ends.
std::string Shown(const std::wstring& text) {
  std::string s = sim::Narrow(text.size() > 40 ? text.substr(0, 20) + L"..." + text.substr(text.size() - 20) : text);
  return "\"" + s + "\" (" + std::to_string(text.size()) + " characters)";
}

::testing::AssertionResult Same(const std::wstring& expected, const std::wstring& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << Shown(expected) << ", shown " << Shown(actual);
}

// Selects a tab as the tab control tells its page of a click; a caption of
// thousands of characters puts the middle of its tab beyond any click's reach.
void SelectTab(OptionsPage& page, Tab tab) {
  HWND tabs = FindWindowExW(page.host.pageDialog, nullptr, WC_TABCONTROLW, nullptr);
  ASSERT_NE(nullptr, tabs);
  SendMessageW(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
  NMHDR header = {tabs, UINT_PTR(GetDlgCtrlID(tabs)), UINT(TCN_SELCHANGE)};
  SendMessageW(page.host.pageDialog, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// What each place shows for a pack that gives every text as `text`.
struct PackCase {
  const char* name;
  std::wstring text;
  bool given;         // false: the pack has no such texts at all
  bool unterminated;  // texts asked for with a buffer fill it with no terminator
  std::string description;
  std::wstring caption;    // of the plug-in's boxes
  std::wstring question;   // the uninstall question
  std::wstring pageName;   // in the page's record
  std::wstring tab;        // both tab captions and the save choices
  std::wstring about;
  std::wstring help;
  const wchar_t* browseTitle;  // of the open-file dialog; null: the system's own
};

const std::wstring FORMATS = L"%n%s%x%ls%S%1$s%d%";
const std::wstring LONG_TEXT(5000, L'W');

std::vector<PackCase> PackCases() {
  const std::wstring f = FORMATS;
  const std::wstring w1023(1023, L'W');
  static const std::wstring w255(255, L'W');
  static const std::wstring formats = FORMATS;
  return {
      {"format sequences", f, true, false, "%n2.5.3%x%ls%S%1$s%d%", L"%n2.5.3%x%ls%S%1$s%d%", f, f, f,
       L"%nthe Corvane project%x%ls%S%1$s%d%", f + L"\n\n" + f + L"\n" + f + L"\n\n" + f + L"\n\n" + f + L"\n" + f,
       formats.c_str()},
      {"5,000 characters", LONG_TEXT, true, false, std::string(259, 'W'), std::wstring(255, L'W'), LONG_TEXT,
       std::wstring(95, L'W'), LONG_TEXT, w1023, w1023, w255.c_str()},
      {"5,000 characters, buffers left unterminated", LONG_TEXT, true, true, std::string(259, 'W'),
       std::wstring(255, L'W'), LONG_TEXT, std::wstring(95, L'W'), LONG_TEXT, w1023, w1023, w255.c_str()},
      {"empty", L"", true, false, "", L"", L"", L"", L"", L"", L"\n\n\n\n\n\n\n\n", nullptr},
      {"not given", L"", false, false, "Corvane v2.5.3", L"Corvane v2.5.3", L"", L"", L"", L"", L"\n\n\n\n\n\n\n\n", nullptr},
  };
}

TEST(LanguagePack, HostileTextsAreCutOrEmptyWhereverShown) {
  for (const PackCase& c : PackCases()) {
    SCOPED_TRACE(c.name);
    sim::HostOptions options;
    options.languagePackOnly = true;
    options.languageUnterminated = c.unterminated;
    if (c.given) {
      for (int id : LANGUAGE_TEXTS) options.languagePack[id] = c.text;
    }
    OptionsPage page(true, options);
    page.Set(L"options", long(OPTIONS_DEFAULT | OPT_LOAD_ON_START));
    ASSERT_TRUE(page.Open(Tab::Autoplay));

    const char* description = page.host.descriptor->description;
    ASSERT_NE(nullptr, description);
    const std::string shownDescription(description, strnlen(description, 260));
    EXPECT_TRUE(c.description == shownDescription) << shownDescription.size() << " characters: " << shownDescription.substr(0, 40);
    auto table = static_cast<PrefsFramework*>(
        GetPropW(GetWindow(page.host.mainWindow, GW_CHILD), PREFS_TABLE_PROPERTY));
    ASSERT_NE(nullptr, table);
    const BYTE* name = table->pages[0]->nameBuffer;
    const wchar_t* wideName = reinterpret_cast<const wchar_t*>(name);
    EXPECT_TRUE(Same(c.pageName, std::wstring(wideName, wcsnlen(wideName, 96))));
    HWND tabs = FindWindowExW(page.host.pageDialog, nullptr, WC_TABCONTROLW, nullptr);
    ASSERT_NE(nullptr, tabs);
    EXPECT_TRUE(Same(c.tab, TabCaption(tabs, 0)));
    EXPECT_TRUE(Same(c.tab, TabCaption(tabs, 1)));

    SelectTab(page, Tab::Extra);
    EXPECT_TRUE(Same(c.about, WindowText(page.Control(IDC_ABOUT))));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(c.tab, ListItem(page.Control(IDC_SAVE_SELECTION), i)));
    page.Click(IDC_LOAD_HELP);
    ASSERT_EQ(1u, page.host.boxes.size());
    EXPECT_TRUE(Same(c.help, page.host.boxes[0].text));
    EXPECT_TRUE(Same(c.caption, page.host.boxes[0].caption));
    {
      sim::OpenFileUser user(L"");
      page.Click(IDC_LOAD_BROWSE);
      ASSERT_EQ(1u, user.seen.size());
      if (c.browseTitle) EXPECT_TRUE(Same(c.browseTitle, user.seen[0].title));
    }
    SelectTab(page, Tab::Autoplay);

    page.host.boxAnswer = IDNO;
    EXPECT_EQ(0, page.host.Uninstall(page.host.mainWindow));
    ASSERT_EQ(2u, page.host.boxes.size());
    EXPECT_TRUE(Same(c.question, page.host.boxes[1].text));
    EXPECT_TRUE(Same(c.caption, page.host.boxes[1].caption));
    page.ClosePlayer();
  }
}

}  // namespace
