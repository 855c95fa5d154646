// Bad input through the real DLL: a hostile language pack over every text the
// plug-in takes from the language service, odd answers of the player, and a
// seeded random run over every key of the settings section. The plug-in stays
// up, every text it shows is cut or empty as it should be, and nobody's keys in
// the player's INI change.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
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
      {"format sequences", f, true, false, "%n2.7.0%x%ls%S%1$s%d%", L"%n2.7.0%x%ls%S%1$s%d%", f, f, f,
       L"%nthe Corvane project%x%ls%S%1$s%d%", f + L"\n\n" + f + L"\n" + f + L"\n\n" + f + L"\n\n" + f + L"\n" + f,
       formats.c_str()},
      {"5,000 characters", LONG_TEXT, true, false, std::string(259, 'W'), std::wstring(255, L'W'), LONG_TEXT,
       std::wstring(95, L'W'), LONG_TEXT, w1023, w1023, w255.c_str()},
      {"5,000 characters, buffers left unterminated", LONG_TEXT, true, true, std::string(259, 'W'),
       std::wstring(255, L'W'), LONG_TEXT, std::wstring(95, L'W'), LONG_TEXT, w1023, w1023, w255.c_str()},
      {"empty", L"", true, false, "", L"", L"", L"", L"", L"", L"\n\n\n\n\n\n\n\n", nullptr},
      {"not given", L"", false, false, "Corvane v2.7.0", L"Corvane v2.7.0", L"", L"", L"", L"", L"\n\n\n\n\n\n\n\n", nullptr},
  };
}

TEST(LanguagePack, HostileTextsAreCutOrEmptyWhereverShown) {
  for (const PackCase& c : PackCases()) {
    SCOPED_TRACE(c.name);
    sim::HostOptions options;
    options.languagePackOnly = true;
    options.misbehave.languageUnterminated = c.unterminated;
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
    EXPECT_TRUE(Same(c.about, sim::WindowText(page.Control(IDC_ABOUT))));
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

namespace {

using namespace sim::code;

// The player's INI around the plug-in's section: the section in the middle, so
// that a write that spilled would show in the one after it.
const char* const PLAYER_SECTIONS_BEFORE = "[Winamp]\r\nvolume=200\r\nshuffle=0\r\n[gen_other]\r\nkey=value\r\n"
                                           "quoted=\"a=b\"\r\n";
const char* const PLAYER_SECTIONS_AFTER = "[Last]\r\nz=1\r\nempty=\r\n";

// Every section but the plug-in's, key by key, as the platform reads them.
std::map<std::wstring, std::vector<std::wstring>> OtherSections(const std::wstring& file) {
  std::map<std::wstring, std::vector<std::wstring>> sections;
  std::vector<wchar_t> names(65536);
  DWORD n = GetPrivateProfileSectionNamesW(names.data(), DWORD(names.size()), file.c_str());
  for (const wchar_t* name = names.data(); name < names.data() + n && *name; name += wcslen(name) + 1) {
    if (lstrcmpiW(name, L"Corvane") == 0) continue;
    sections[name] = fixture::SectionLines(file, name);
  }
  return sections;
}

struct AnswerCase {
  const char* name;
  std::function<void(sim::Host&)> misbehave;
  int initResult;
  DWORD options;
  std::function<void(sim::Host&)> check;  // the safe thing, when there is more to see than survival
};

const DWORD LOAD_QUERY = OPT_AUTOPLAY | OPT_RESTORE_POSITION | OPT_LOAD_ON_START;
const DWORD RESTORE = OPT_AUTOPLAY | OPT_RESTORE_POSITION | OPT_CHECK_LENGTH;

void LibraryOf(sim::Host& host, int items) {
  for (int i = 0; i < items; ++i) host.library.results.push_back({L"C:\\music\\q" + std::to_wstring(i) + L".mp3", 100});
}

void NothingEnqueued(sim::Host& host) { EXPECT_TRUE(host.enqueued.empty()); }

const AnswerCase ANSWER_CASES[] = {
    {"playlist length -1", [](sim::Host& h) { h.options.misbehave.numberAnswers[GET_LIST_LENGTH] = -1; }, 0, RESTORE,
     nullptr},
    {"playlist length INT_MIN", [](sim::Host& h) { h.options.misbehave.numberAnswers[GET_LIST_LENGTH] = INT_MIN; }, 0,
     RESTORE, nullptr},
    {"playlist length and position INT_MAX",
     [](sim::Host& h) {
       h.options.misbehave.numberAnswers[GET_LIST_LENGTH] = INT_MAX;
       h.options.misbehave.numberAnswers[GET_LIST_POSITION] = INT_MAX;
     },
     0, RESTORE, nullptr},
    {"position -7", [](sim::Host& h) { h.options.misbehave.numberAnswers[GET_LIST_POSITION] = -7; }, 0, RESTORE,
     nullptr},
    {"play time negative, state unknown",
     [](sim::Host& h) {
       h.options.misbehave.numberAnswers[GET_PLAY_TIME] = -5;
       h.options.misbehave.numberAnswers[GET_PLAY_STATE] = 77;
     },
     0, RESTORE, nullptr},
    {"no service manager (0)",
     [](sim::Host& h) {
       h.options.misbehave.overrideServiceManager = true;
       h.options.misbehave.serviceManagerAnswer = 0;
     },
     1, RESTORE, nullptr},
    {"service manager 1",
     [](sim::Host& h) {
       h.options.misbehave.overrideServiceManager = true;
       h.options.misbehave.serviceManagerAnswer = 1;
     },
     1, RESTORE, nullptr},
    {"a language service that answers nothing",
     [](sim::Host& h) {
       h.options.misbehave.unhandledServiceCodes = {sim::service::NARROW_STRING, sim::service::STRING,
                                                    sim::service::START_LANGUAGE_SUPPORT,
                                                    sim::service::CREATE_LOCALISED_DIALOG};
     },
     0, RESTORE, nullptr},
    {"no language service",
     [](sim::Host& h) { h.options.misbehave.unhandledServiceCodes = {sim::service::GET_INTERFACE}; }, 0, RESTORE,
     nullptr},
    {"library run answers 2",
     [](sim::Host& h) {
       LibraryOf(h, 3);
       h.options.misbehave.library.runAnswer = 2;
     },
     0, LOAD_QUERY, NothingEnqueued},
    {"library items null with a count",
     [](sim::Host& h) {
       LibraryOf(h, 3);
       h.options.misbehave.library.nullItems = true;
     },
     0, LOAD_QUERY, NothingEnqueued},
    {"library count negative",
     [](sim::Host& h) {
       LibraryOf(h, 3);
       h.options.misbehave.library.overrideCount = true;
       h.options.misbehave.library.count = -5;
     },
     0, LOAD_QUERY, NothingEnqueued},
    {"library lookup answers a number",
     [](sim::Host& h) {
       LibraryOf(h, 3);
       h.options.misbehave.library.lookupAnswer = 0x5066;
     },
     0, LOAD_QUERY, NothingEnqueued},
    {"library name registered in the player's range",
     [](sim::Host& h) {
       LibraryOf(h, 3);
       h.options.misbehave.registrationAnswers["LibraryGetWnd"] = 0;
     },
     0, LOAD_QUERY, NothingEnqueued},
    {"a title that fills its buffer with no terminator",
     [](sim::Host& h) {
       LibraryOf(h, 2);
       h.options.misbehave.titleUnterminated = true;
     },
     0, LOAD_QUERY,
     [](sim::Host& h) {
       ASSERT_EQ(2u, h.enqueued.size());
       for (const sim::EnqueuedEntry& e : h.enqueued) EXPECT_EQ(2047u, e.title.size());
     }},
    {"an empty INI file answer", [](sim::Host& h) { h.options.misbehave.pathAnswers[GET_INI_FILE] = L""; }, 0, RESTORE,
     nullptr},
    {"an INI folder that does not exist",
     [](sim::Host& h) {
       h.options.misbehave.pathAnswers[GET_INI_FOLDER] = L"C:\\no such folder";
       h.options.misbehave.pathAnswers[GET_INI_FILE] = L"C:\\no such folder\\winamp.ini";
     },
     0, RESTORE, nullptr},
};

TEST(HostAnswers, ThePlugInStaysUpAndDoesTheSafeThing) {
  for (const AnswerCase& c : ANSWER_CASES) {
    SCOPED_TRACE(c.name);
    sim::Host host;
    session::FillPlaylist(host, 5);
    host.WriteFile(host.iniFile, std::string(PLAYER_SECTIONS_BEFORE) + "[Corvane]\r\noptions=" +
                                     std::to_string(c.options) + "\r\ntime_pos=61000\r\ntrack=2\r\nlength=5\r\n"
                                     "use_atf=1\r\nfile_load=?genre = \"jazz\"\r\n" + PLAYER_SECTIONS_AFTER);
    const auto others = OtherSections(host.iniFile);
    c.misbehave(host);
    ASSERT_TRUE(session::Load(host));
    EXPECT_EQ(c.initResult, host.Init());
    host.Pump();
    // A plug-in whose init failed is freed at once: the player calls nothing more.
    if (host.descriptor) {
      host.Config();
      host.ClosePrefs();
    }
    host.SendToMain(WM_CLOSE, 0, 0);
    if (c.check) c.check(host);
    host.Exit();
    host.Unload();
    EXPECT_EQ(nullptr, GetModuleHandleW(L"gen_corvane.dll"));
    EXPECT_EQ(others, OtherSections(host.iniFile));
  }
}

}  // namespace

namespace {

// A round costs about a third of a second under Wine (the Preferences dialog and
// both tabs are built each time), so the suite runs 100; CORVANE_FUZZ_ROUNDS=1000
// runs the full count.
int FuzzRounds() {
  const char* setting = std::getenv("CORVANE_FUZZ_ROUNDS");
  int rounds = setting ? std::atoi(setting) : 0;
  return rounds > 0 ? rounds : 100;
}

const wchar_t* const NUMBER_KEYS[] = {L"options", L"length", L"time_pos", L"track", L"interval",
                                      L"save_sel", L"wma_hack", L"use_atf", L"wa_cur_page"};
const wchar_t* const TEXT_KEYS[] = {L"reg_class", L"file_load"};
// The live record of the resume after a crash and its loop guard.
const wchar_t* const RECORD_KEYS[] = {L"live_state", L"resumed_from"};

// Numbers past both 32-bit bounds, signs and spaces, garbage after digits.
const wchar_t* const NUMBER_VALUES[] = {
    L"2147483647", L"2147483648", L"-2147483648", L"-2147483649", L"4294967295", L"99999999999999999999",
    L"-99999999999999999999", L"0", L"-1", L"-2", L"1", L"1800", L"1801", L" +12", L"\t-7", L"  42  ",
    L"12abc", L"0x10", L"+", L"-", L"--5", L"1e9", L"", L"2603", L"-2603", L"65536", L"2147483",
    // Seconds whose milliseconds wrap past 32 bits to 16 ms and to 704 ms.
    L"231928234", L"4294968"};
const int NUMBER_VALUE_COUNT = int(sizeof NUMBER_VALUES / sizeof *NUMBER_VALUES);

// The first rounds write every key and try every listed value on each, in
// turn; later ones leave keys out and draw at random.
std::wstring FuzzNumber(std::mt19937& rng, int round, int key) {
  if (round < NUMBER_VALUE_COUNT) return NUMBER_VALUES[(round + key) % NUMBER_VALUE_COUNT];
  if (rng() % 4 == 0) return std::to_wstring(int(rng()));
  return NUMBER_VALUES[rng() % unsigned(NUMBER_VALUE_COUNT)];
}

std::wstring FuzzText(std::mt19937& rng) {
  const wchar_t* const pieces[] = {L"3 120000 6 1 1050733052", L"-2 -1 0 0 ", L"C:\\Music\\list.m3u", L"?genre = \"jazz\"", L"\"", L"=", L"[", L"]",
                                   L"[Winamp]", L"a=b", L";comment", L"\xD83D\xDE00", L"\xD83D", L"\xDE00",
                                   L"\x263A", L"\r", L"\n", L"\r\n[Evil]\r\nk=v", L" ", L"%s%n", L"\\"};
  std::wstring text;
  switch (rng() % 4) {
    case 0:  // overlong, ending on a pair
      text.assign(100 + rng() % 1400, wchar_t(L'a' + rng() % 26));
      text += L"\xD83D\xDE00";
      break;
    default: {
      int parts = int(rng() % 8);
      for (int i = 0; i < parts; ++i) text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    }
  }
  return text;
}

// The whole file as the round writes it, UTF-16 with its mark so that every
// character survives: the player's sections, then the plug-in's with each key
// present or not, then another of the player's.
std::string FuzzedIni(std::mt19937& rng, int round) {
  std::wstring text = L"\xFEFF";
  std::string before = PLAYER_SECTIONS_BEFORE, after = PLAYER_SECTIONS_AFTER;
  text += std::wstring(before.begin(), before.end()) + L"[Corvane]\r\n";
  int index = 0;
  for (const wchar_t* key : NUMBER_KEYS) {
    std::wstring value = FuzzNumber(rng, round, index++);
    if (round < NUMBER_VALUE_COUNT || rng() % 5) text += std::wstring(key) + L"=" + value + L"\r\n";
  }
  for (const wchar_t* key : TEXT_KEYS) {
    if (rng() % 5) text += std::wstring(key) + L"=" + FuzzText(rng) + L"\r\n";
  }
  for (const wchar_t* key : RECORD_KEYS) {
    if (rng() % 3) text += std::wstring(key) + L"=" + FuzzText(rng) + L"\r\n";
  }
  text += std::wstring(after.begin(), after.end());
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

void ClickTab(HWND tabs, int tab) {
  SendMessageW(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
  NMHDR header = {tabs, UINT_PTR(GetDlgCtrlID(tabs)), UINT(TCN_SELCHANGE)};
  SendMessageW(GetParent(tabs), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// For each round: load, start, open the Preferences on both tabs and close
// them, close the player, quit and unload. The plug-in's section may change;
// nothing else may, the keys it writes read back as numbers, and no timer runs
// wild (an interval is at least a second, and a round is far shorter).
TEST(SettingsFuzz, EveryKeyOfTheSection) {
  const unsigned seed = 1224;
  const int rounds = FuzzRounds();
  options_test::ScratchUser registry;  // the logon entry is read from a scratch key
  int ticks = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round << " of seed " << seed << " (CORVANE_FUZZ_ROUNDS=" << rounds
                                    << ")");
    std::mt19937 rng(seed + unsigned(round));
    sim::Host host;
    session::FillPlaylist(host, int(rng() % 4));
    const std::string ini = FuzzedIni(rng, round);
    host.WriteFile(host.iniFile, ini);
    const auto others = OtherSections(host.iniFile);
    const std::wstring wmaHack = host.ReadIni(host.iniFile, L"Corvane", L"wma_hack");
    const std::wstring useAtf = host.ReadIni(host.iniFile, L"Corvane", L"use_atf");
    fixture::TimerWatch watch;

    ASSERT_TRUE(session::Load(host));
    ASSERT_EQ(0, host.Init());
    // Long enough for a period that ran wild to tick, far shorter than a second.
    host.PumpUntil([] { return false; }, 40);
    host.Config();
    HWND tabs = host.pageDialog ? FindWindowExW(host.pageDialog, nullptr, WC_TABCONTROLW, nullptr) : nullptr;
    ASSERT_NE(nullptr, tabs);
    ClickTab(tabs, 0);
    ClickTab(tabs, 1);
    host.ClosePrefs();
    host.SendToMain(WM_CLOSE, 0, 0);
    host.Exit();
    for (UINT_PTR id : watch.Ids()) EXPECT_FALSE(KillTimer(nullptr, id)) << "a timer outlived the quit";
    host.Unload();
    ticks += watch.Ticks();
    EXPECT_EQ(0, watch.Ticks()) << "ticks within one short round";

    EXPECT_EQ(others, OtherSections(host.iniFile));
    EXPECT_EQ(wmaHack, host.ReadIni(host.iniFile, L"Corvane", L"wma_hack")) << "never written";
    EXPECT_EQ(useAtf, host.ReadIni(host.iniFile, L"Corvane", L"use_atf")) << "never written";
    for (const wchar_t* key : RECORD_KEYS) {
      EXPECT_EQ(L"<missing>", host.ReadIni(host.iniFile, L"Corvane", key)) << "the close leaves no live record";
    }
    for (const wchar_t* key : {L"options", L"length", L"time_pos", L"track", L"interval", L"save_sel"}) {
      const std::wstring value = host.ReadIni(host.iniFile, L"Corvane", key);
      EXPECT_EQ(value, std::to_wstring(_wtoi(value.c_str()))) << sim::Narrow(key) << " is written as a number";
    }
    if (HasFailure()) {
      std::wstring text(reinterpret_cast<const wchar_t*>(ini.data()), ini.size() / sizeof(wchar_t));
      std::printf("the player's INI of the failed round:\n%s\n", sim::Narrow(text).c_str());
      break;
    }
  }
  std::printf("%d rounds of seed %u, %d ticks\n", rounds, seed, ticks);
}

}  // namespace
