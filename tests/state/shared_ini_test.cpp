// The player's own INI as the settings file: it is shared with the player and
// other plug-ins, so saves touch the plug-in's keys and nothing else. The
// profile services rewrite a file in their normal form (Wine drops blank lines
// and blanks around "="), so a file already in that form must come back byte
// for byte, and any other file entry for entry.
#include <gtest/gtest.h>

#include "linked.h"
#include "player_tap.h"
#include "state/save.h"
#include "state/test_seams.h"

using namespace fixture;

namespace {

const size_t NO_EARLIER_SECTION = size_t(-1);

struct SharedCase {
  Encoding encoding;
  bool normalForm;
  bool wideValues;
  size_t earlierSectionAt;
};

std::string Name(const SharedCase& c) {
  return std::string(EncodingName(c.encoding)) + (c.normalForm ? ", normal form" : ", loose form") +
         (c.earlierSectionAt == NO_EARLIER_SECTION ? ", no section yet" : ", section from an earlier run");
}

// Saves of every kind, with the in-memory settings changing between them.
void ManySaves() {
  for (int i = 0; i < 12; ++i) {
    SettingsRecord& s = Settings();
    s.interval = i;
    wsprintfW(s.reg_class, L"Klasse \u00E9%d", i);
    wsprintfW(s.file_load, i % 2 ? L"" : L"C:\\Liste %d.m3u", i);
    SaveState(i % 2 == 0, false);
    CurrentTabSetting(nullptr, -1, 1, i % 2, 0);
    if (i % 3 == 0) OnSaveTimer(nullptr, WM_TIMER, 0, 0);
  }
}

TEST(SharedPlayerIni, SavesChangeOnlyThePluginsKeys) {
  const SharedCase cases[] = {
      {Encoding::Ansi, true, false, NO_EARLIER_SECTION},
      {Encoding::Ansi, true, false, 3},
      {Encoding::Utf8, true, false, 1},  // no mark: read as ANSI, every byte kept
      {Encoding::Utf8Bom, true, true, 3},
      {Encoding::Utf16Le, true, true, 3},
      {Encoding::Utf16Le, true, true, NO_EARLIER_SECTION},
      {Encoding::Ansi, false, false, 3},
      {Encoding::Utf16Le, false, true, NO_EARLIER_SECTION},
  };
  for (const SharedCase& c : cases) {
    SCOPED_TRACE(Name(c));
    LinkedPlugin plugin;
    sim::Host& host = plugin.host;
    host.player.playlist = {L"a.mp3", L"b.mp3", L"c.mp3"};
    Ini ini = PlayerIni(c.wideValues);
    if (c.earlierSectionAt != NO_EARLIER_SECTION) ini = WithSectionAt(ini, EarlierRun(), c.earlierSectionAt);
    const Ini others = WithoutSection(ini, L"Corvane");
    const std::wstring text = c.normalForm ? RenderNormal(ini) : RenderLoose(ini);
    ASSERT_EQ(ini, Parse(text)) << "the fixture reads back as its data";
    host.WriteFile(host.iniFile, Encode(text, c.encoding));

    ChooseSettingsFile();
    ASSERT_EQ(host.iniFile, SettingsFile());
    LoadSettings();
    ManySaves();

    const std::string bytes = host.ReadFile(host.iniFile);
    const Ini after = Parse(Decode(bytes, c.encoding));
    EXPECT_EQ(others, WithoutSection(after, L"Corvane")) << Describe(WithoutSection(after, L"Corvane"));
    if (c.normalForm) {
      EXPECT_TRUE(Encode(RenderNormal(others), c.encoding) == WithoutSectionBytes(bytes, c.encoding, L"Corvane"))
          << "byte for byte";
    }
    // The section stays where it was; a new one comes last.
    size_t at = 0;
    while (at < after.size() && after[at].name != L"Corvane") ++at;
    EXPECT_EQ(c.earlierSectionAt == NO_EARLIER_SECTION ? after.size() - 1 : c.earlierSectionAt, at);
    EXPECT_EQ(L"11", host.ReadIni(host.iniFile, L"Corvane", L"interval"));
    EXPECT_EQ(L"Klasse \u00E911", host.ReadIni(host.iniFile, L"Corvane", L"reg_class"));
    EXPECT_EQ(L"1", host.ReadIni(host.iniFile, L"Corvane", L"wa_cur_page"));
    EXPECT_EQ(c.earlierSectionAt == NO_EARLIER_SECTION ? L"<missing>" : L"250",
              host.ReadIni(host.iniFile, L"Corvane", L"wma_hack"));
  }
}

// What the platform makes of the plug-in's own text in each kind of file: an
// ANSI file (and a UTF-8 file without a mark, which is read as ANSI) holds only
// the ANSI code page, and characters beyond it are written as "?".
TEST(SharedPlayerIni, OwnTextKeepsWhatTheFileEncodingHolds) {
  const std::wstring value = L"C:\\M\u00FCsik\\\u65E5\u672C.m3u";
  const std::wstring narrowed = L"C:\\M\u00FCsik\\??.m3u";
  const struct {
    Encoding encoding;
    std::wstring readBack;
    std::string bytes;  // "file_load=..." as stored
  } cases[] = {
      {Encoding::Ansi, narrowed, "file_load=C:\\M\xFCsik\\??.m3u\r\n"},
      {Encoding::Utf8, narrowed, "file_load=C:\\M\xFCsik\\??.m3u\r\n"},
      {Encoding::Utf8Bom, value, "file_load=C:\\M\xC3\xBCsik\\\xE6\x97\xA5\xE6\x9C\xAC.m3u\r\n"},
      {Encoding::Utf16Le, value, Encode(L"file_load=" + value + L"\r\n", Encoding::Utf16Le).substr(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EncodingName(c.encoding));
    LinkedPlugin plugin;
    sim::Host& host = plugin.host;
    host.WriteFile(host.iniFile, Encode(L"[Winamp]\r\nvolume=200\r\n", c.encoding));
    ChooseSettingsFile();
    lstrcpyW(Settings().file_load, value.c_str());
    SaveState(false, false);
    EXPECT_EQ(c.readBack, host.ReadIni(host.iniFile, L"Corvane", L"file_load"));
    EXPECT_NE(std::string::npos, host.ReadFile(host.iniFile).find(c.bytes));
  }
}

}  // namespace
