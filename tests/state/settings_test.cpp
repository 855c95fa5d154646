// The settings store driven directly: the file choice, the load with its
// fix-ups, number and text reads, and the saved-tab exchange.
#include <gtest/gtest.h>
#include <limits.h>

#include "linked.h"
#include "player_tap.h"

using namespace fixture;
using namespace sim::code;

namespace {

enum class Chosen { Private, PlayerIni };

struct ChoiceCase {
  const char* name;
  bool privateFileExists;
  Chosen chosen;
};

// The choice shows in three places: the path itself, whether the player was asked for its INI, and
// which file the saved tab goes to. The tab must follow the other settings, so both halves run on
// the same choice.
TEST(SettingsFileChoice, PrivateFileOnlyWhenItExists_TabKeyBesideTheOthers) {
  const ChoiceCase cases[] = {
      {"no private file", false, Chosen::PlayerIni},
      {"private file present", true, Chosen::Private},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedPlugin plugin;
    sim::Host& host = plugin.host;
    host.WriteFile(host.iniFile, "[Winamp]\r\nvolume=200\r\n");
    // An empty file is enough, since its existence decides and not its content.
    if (c.privateFileExists) host.WriteFile(plugin.PrivateFile(), "");
    const std::string playerIniBefore = host.ReadFile(host.iniFile);

    ChooseSettingsFile();
    const std::wstring chosen = c.chosen == Chosen::Private ? plugin.PrivateFile() : host.iniFile;
    EXPECT_EQ(chosen, SettingsFile());
    // The player's INI path is asked for only when it becomes the settings file.
    EXPECT_EQ(c.chosen == Chosen::PlayerIni ? 1 : 0, host.CountRequests(sim::code::GET_INI_FILE));
    EXPECT_EQ(0, host.CountRequests(sim::code::GET_INI_FILE_NARROW));

    // Message -1 with wParam 1 stores the number in lParam as the tab. With wParam 0, as below,
    // lParam is instead the address of an int that receives it.
    CurrentTabSetting(nullptr, -1, 1, 1, 0);
    EXPECT_EQ(L"1", host.ReadIni(chosen, L"Corvane", L"wa_cur_page"));
    // A value no tab has, so that a read which leaves the int alone is noticed.
    int tab = -7;
    CurrentTabSetting(nullptr, -1, 0, reinterpret_cast<LPARAM>(&tab), 0);
    EXPECT_EQ(1, tab);
    if (c.chosen == Chosen::Private) {
      EXPECT_EQ(playerIniBefore, host.ReadFile(host.iniFile)) << "the player's INI is left alone";
    } else {
      EXPECT_FALSE(Exists(plugin.PrivateFile())) << "the private file is never created";
    }
  }
}

// A directory that fills the path buffer: the private path is cut, and what is
// left may name something that exists (here the directory itself).
TEST(SettingsFileChoice, CutPrivatePathCountsAsNoPrivateFile) {
  // MAX_PATH is 260, so 259 characters are the most that fit a buffer of that size with the
  // terminator, leaving no room for a file name.
  for (size_t length : {size_t(259), size_t(258), size_t(250)}) {
    SCOPED_TRACE(length);
    LinkedPlugin plugin;
    sim::Host& host = plugin.host;
    const std::wstring realDirectory = host.iniDirectory;
    // Each added \. names the same directory and costs two characters; a single backslash fills an
    // odd remainder. From 60 characters to 259, that is 99 pairs, giving 258, and one backslash.
    std::wstring padded = realDirectory;
    while (padded.size() + 2 <= length) padded += L"\\.";
    if (padded.size() < length) padded += L"\\";
    ASSERT_EQ(length, padded.size());
    // Without this the test could pass for the wrong reason: the cut path has to name something
    // that exists, or a plain existence check would reject it anyway.
    ASSERT_TRUE(Exists(padded));
    host.iniDirectory = padded;

    ChooseSettingsFile();
    EXPECT_EQ(host.iniFile, SettingsFile());
    // The real directory goes back before the fixture is destroyed at the end of the pass.
    host.iniDirectory = realDirectory;
  }
}

// The profile services take paths of fewer than MAX_PATH characters.
TEST(SettingsFileChoice, APlayerIniPathOfMaxPathCharactersIsNoSettingsFile) {
  // The two sides of the limit: 259 characters and a terminator fill MAX_PATH exactly, and 260
  // leave no place for the terminator.
  for (size_t length : {size_t(MAX_PATH - 1), size_t(MAX_PATH)}) {
    SCOPED_TRACE(length);
    LinkedPlugin plugin;
    sim::Host& host = plugin.host;
    const std::wstring folder = host.iniDirectory + L"\\";
    // Guards the subtraction in the next statement, which is unsigned and would wrap round for a
    // long folder. It also leaves at least two letters for the name.
    ASSERT_LT(folder.size() + 5, length);
    // The 4 is the length of the extension. With a folder of 60 characters and a length of 259,
    // the name gets 195 letters: 60 + 195 + 4 = 259.
    host.iniFile = folder + std::wstring(length - folder.size() - 4, L'w') + L".ini";
    ASSERT_EQ(length, host.iniFile.size());

    ChooseSettingsFile();
    EXPECT_EQ(length < MAX_PATH ? host.iniFile : L"", std::wstring(SettingsFile()));
  }
}

struct LoadCase {
  const char* name;
  const wchar_t* keys;   // the [Corvane] section, or null for no file at all
  int length, time_pos, track;
  std::vector<int> asked;  // host codes sent during the load
};

// Only length and track are filled in from the player, here 5 entries and position 3. A time of -1
// stays, because it is itself a value that saves write. Each -1 costs one request, and a load
// without any asks nothing.
TEST(LoadSettings, MinusOneTakesThePlayersValues_MinusTwoStays) {
  const LoadCase cases[] = {
      {"both -1", L"length=-1\r\ntime_pos=5000\r\ntrack=-1\r\n", 5, 5000, 3, {GET_LIST_LENGTH, GET_LIST_POSITION}},
      {"track -2 stays", L"length=9\r\ntime_pos=-1\r\ntrack=-2\r\n", 9, -1, -2, {}},
      {"length -1 only", L"length=-1\r\ntrack=4\r\n", 5, -1, 4, {GET_LIST_LENGTH}},
      {"track -1 only", L"length=2\r\ntrack=-1\r\n", 2, -1, 3, {GET_LIST_POSITION}},
      {"no file: defaults are -1", nullptr, 5, -1, 3, {GET_LIST_LENGTH, GET_LIST_POSITION}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedPlugin plugin;
    sim::Host& host = plugin.host;
    host.player.playlist = {L"a.mp3", L"b.mp3", L"c.mp3", L"d.mp3", L"e.mp3"};
    host.player.position = 3;
    if (c.keys) plugin.WriteSettings(host.iniFile, c.keys);
    ChooseSettingsFile();
    // Choosing the file has just asked for the INI path; that request is not part of the load.
    host.ClearLog();

    LoadSettings();
    EXPECT_EQ(c.length, Settings().SavedState.length);
    EXPECT_EQ(c.time_pos, Settings().SavedState.time_pos);
    EXPECT_EQ(c.track, Settings().SavedState.track);
    EXPECT_EQ(CodesText(c.asked), CodesText(SentCodes(host)));
  }
}

// Each key has a value of its own, so two settings read from each other's key would be noticed.
// The options number 65537 is 0x10001, two single bits, which checks both ends of the word in use.
TEST(LoadSettings, ReadsEveryKeyIntoItsSetting) {
  LinkedPlugin plugin;
  sim::Host& host = plugin.host;
  plugin.WriteSettings(host.iniFile,
                       L"options=65537\r\nlength=12\r\ntime_pos=61000\r\ntrack=4\r\ninterval=30\r\n"
                       L"reg_class=Player v5.x\r\nfile_load=C:\\M\u00FCsik\\\u65E5\u672C.m3u8\r\nsave_sel=2\r\n"
                       L"wma_hack=500\r\nuse_atf=1\r\nwa_cur_page=1\r\n");
  ChooseSettingsFile();
  LoadSettings();
  const SettingsRecord& s = Settings();
  EXPECT_EQ(DWORD(OPT_ONLY_ON_RESTART | OPT_AUTOPLAY), s.OptionFlags);
  EXPECT_EQ(12, s.SavedState.length);
  EXPECT_EQ(61000, s.SavedState.time_pos);
  EXPECT_EQ(4, s.SavedState.track);
  EXPECT_EQ(30, s.interval);
  EXPECT_STREQ(L"Player v5.x", s.reg_class);
  EXPECT_STREQ(L"C:\\M\u00FCsik\\\u65E5\u672C.m3u8", s.file_load);
  EXPECT_EQ(2, s.save_sel);
  EXPECT_EQ(500, s.wma_hack);
  EXPECT_EQ(1, s.use_atf);
}

// A missing or empty value leaves the default 0xA2B, which is 2603, but text without digits is a
// real value of 0 and switches every option off. The number is read as signed, so -1 becomes all
// 32 bits.
TEST(LoadSettings, OptionsWord_EmptyKeepsDefault_TextWithoutDigitsIsZero) {
  const struct {
    const wchar_t* keys;
    DWORD options;
  } cases[] = {
      {L"options=\r\n", 0xA2B},
      {L"\r\n", 0xA2B},
      {L"options=abc\r\n", 0},
      {L"options=-1\r\n", 0xFFFFFFFF},  // every bit, the unused ones kept as the file held them
      {L"options=131071\r\n", 0x1FFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.keys)));
    LinkedPlugin plugin;
    plugin.WriteSettings(plugin.host.iniFile, c.keys);
    ChooseSettingsFile();
    LoadSettings();
    EXPECT_EQ(c.options, Settings().OptionFlags);
  }
}

// An optional sign is followed by digits up to the first other character: 12abc gives 12, 0x1F
// stops after its 0, and --5 has no digit after the sign. Numbers too large for an int stop at
// INT_MAX or INT_MIN and do not wrap round.
TEST(ReadSettingNumber, DecimalConversionSaturatesAtTheBounds) {
  const struct {
    const wchar_t* stored;  // null: key missing
    int expected;
  } cases[] = {
      {nullptr, 77},  // missing and empty leave the value alone
      {L"", 77},
      {L"42", 42},
      {L"-17", -17},
      {L"+8", 8},
      {L"12abc", 12},
      {L"abc", 0},
      {L"-", 0},
      {L"--5", 0},
      {L"0x1F", 0},
      {L"007", 7},
      {L"\"15\"", 15},  // the profile services drop surrounding quotes
      {L"2147483647", INT_MAX},
      {L"2147483648", INT_MAX},
      {L"99999999999999999999999", INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"-2147483649", INT_MIN},
      {L"-99999999999999999999999", INT_MIN},
  };
  LinkedPlugin plugin;
  const std::wstring file = plugin.host.iniFile;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? sim::Narrow(c.stored) : "<missing>");
    // For the missing key the section is still written, with another key in it, so what is tested
    // is the absent key and not an absent section.
    plugin.WriteSettings(file, c.stored ? L"number=" + std::wstring(c.stored) + L"\r\n" : L"other=1\r\n");
    int value = 77;
    ReadSettingNumber(file.c_str(), L"number", value);
    EXPECT_EQ(c.expected, value);
  }
}

// INT_MIN is the case to keep: its magnitude, 2147483648, does not fit an int, so a conversion
// that negates first would overflow.
TEST(WriteSettingNumber, SignedDecimalText) {
  LinkedPlugin plugin;
  const std::wstring file = plugin.host.iniFile;
  for (int value : {0, -1, -2, 2603, INT_MAX, INT_MIN}) {
    WriteSettingNumber(file.c_str(), L"number", value);
    EXPECT_EQ(std::to_wstring(value), plugin.host.ReadIni(file, L"Corvane", L"number"));
    // 5 is not among the values written, so a read that leaves it untouched fails the comparison.
    int back = 5;
    ReadSettingNumber(file.c_str(), L"number", back);
    EXPECT_EQ(value, back);
  }
}

// The text repeats every 18 characters and depends only on the position, so a shorter pattern is
// the beginning of a longer one. That lets Pattern(127) stand for Pattern(200) after the cut. The
// -1 leaves out the terminator of the literal.
std::wstring Pattern(size_t length) {
  std::wstring text;
  const wchar_t alphabet[] = L"abc\u00E9\u65E5XYZ0123456789";
  for (size_t i = 0; i < length; ++i) text += alphabet[i % (sizeof(alphabet) / sizeof(wchar_t) - 1)];
  return text;
}

// The capacities are 128 and 1024 characters including the terminator, so at most 127 and 1023 are
// loaded. A stored text exactly as long as the capacity loses its last character.
TEST(LoadSettings, TextsAreCutToTheirCapacity) {
  const struct {
    const wchar_t* key;
    size_t stored;
    size_t loaded;
  } cases[] = {
      {L"reg_class", 200, 127}, {L"reg_class", 128, 127}, {L"reg_class", 127, 127}, {L"reg_class", 3, 3},
      {L"file_load", 1500, 1023}, {L"file_load", 1024, 1023}, {L"file_load", 1023, 1023},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(sim::Narrow(c.key) + " " + std::to_string(c.stored));
    LinkedPlugin plugin;
    plugin.WriteSettings(plugin.host.iniFile, std::wstring(c.key) + L"=" + Pattern(c.stored) + L"\r\n");
    ChooseSettingsFile();
    LoadSettings();
    const wchar_t* loaded = lstrcmpW(c.key, L"reg_class") == 0 ? Settings().reg_class : Settings().file_load;
    EXPECT_EQ(Pattern(c.loaded), std::wstring(loaded));
  }
}

// Texts differ from numbers here: an empty value is a choice and clears the setting, whereas
// ReadSettingNumber treats an empty value like a missing key.
TEST(LoadSettings, PresentEmptyTextClearsIt_MissingKeepsIt) {
  const struct {
    const wchar_t* keys;
    const wchar_t* reg_class;
    const wchar_t* file_load;
  } cases[] = {
      {L"reg_class=\r\nfile_load=\r\n", L"", L""},
      {L"options=2603\r\n", L"KeptClass", L"C:\\kept.m3u"},
      {L"reg_class=\r\n", L"", L"C:\\kept.m3u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(sim::Narrow(c.keys));
    LinkedPlugin plugin;
    // Set before the load, since only a value already in memory can show whether a missing key
    // leaves it alone.
    lstrcpyW(Settings().reg_class, L"KeptClass");
    lstrcpyW(Settings().file_load, L"C:\\kept.m3u");
    plugin.WriteSettings(plugin.host.iniFile, c.keys);
    ChooseSettingsFile();
    LoadSettings();
    EXPECT_STREQ(c.reg_class, Settings().reg_class);
    EXPECT_STREQ(c.file_load, Settings().file_load);
  }
}

// The key must remain in the file with nothing after it. If it were dropped, the next load would
// keep the old text in memory instead of clearing it.
TEST(WriteSettingText, EmptyTextIsAPresentEmptyValue) {
  LinkedPlugin plugin;
  const std::wstring file = plugin.host.iniFile;
  WriteSettingText(file.c_str(), L"reg_class", L"");
  EXPECT_EQ(L"", plugin.host.ReadIni(file, L"Corvane", L"reg_class"));
  WriteSettingText(file.c_str(), L"file_load", L"D:\\\u00C5ngstr\u00F6m.m3u");
  EXPECT_EQ(L"D:\\\u00C5ngstr\u00F6m.m3u", plugin.host.ReadIni(file, L"Corvane", L"file_load"));
}

// Unlike ReadSettingNumber, the tab read stores a result in each of these cases: without a usable
// number the int becomes 0 and does not keep its -7.
TEST(CurrentTabSetting, ReadsTabZeroWhenMissingOrEmpty) {
  const struct {
    const wchar_t* keys;
    int tab;
  } cases[] = {
      {L"options=1\r\n", 0}, {L"wa_cur_page=\r\n", 0}, {L"wa_cur_page=1\r\n", 1}, {L"wa_cur_page=x\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(sim::Narrow(c.keys));
    LinkedPlugin plugin;
    plugin.WriteSettings(plugin.host.iniFile, c.keys);
    ChooseSettingsFile();
    int tab = -7;
    CurrentTabSetting(nullptr, -1, 0, reinterpret_cast<LPARAM>(&tab), 0);
    EXPECT_EQ(c.tab, tab);
  }
}

// A request counts only with message -1 and wParam 0 or 1. The cases break one of these at a time,
// including the neighbours -2 and 2.
TEST(CurrentTabSetting, OtherMessagesAndRequestsDoNothing) {
  const struct {
    int message;
    WPARAM wParam;
  } cases[] = {{0, 0}, {0, 1}, {WM_INITDIALOG, 0}, {-2, 1}, {-1, 2}, {-1, WPARAM(-1)}};
  LinkedPlugin plugin;
  sim::Host& host = plugin.host;
  plugin.WriteSettings(host.iniFile, L"wa_cur_page=1\r\n");
  ChooseSettingsFile();
  const std::string before = host.ReadFile(host.iniFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + "/" + std::to_string(c.wParam));
    int tab = -7;
    // Taken for a read, the call would put the stored 1 into the int; taken for a write, it would
    // put the address in lParam into the file. The two checks below catch one each.
    CurrentTabSetting(nullptr, c.message, c.wParam, reinterpret_cast<LPARAM>(&tab), 0);
    EXPECT_EQ(-7, tab);
    EXPECT_EQ(before, host.ReadFile(host.iniFile));
  }
}

}  // namespace
