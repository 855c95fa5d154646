// The settings store and the periodic save through the real DLL in the
// simulated player: the file chosen at initialisation, what the ticks write
// there, and the removal at uninstall; INI paths longer than a path or empty,
// and texts cut in the middle of a character. A fresh module per test.
#include <gtest/gtest.h>

#include "ini_fixture.h"
#include "player_tap.h"
#include "session.h"
#include "state/settings.h"

using namespace fixture;
using session::FileKind;
using session::PlayerRun;

namespace {

// Defaults without the delayed autoplay, so that initialisation starts the
// timer; a tick a second, each asking the player to save its playlist.
const wchar_t* const RUN_KEYS =
    L"[Corvane]\r\noptions=555\r\ninterval=1\r\nsave_sel=1\r\nlength=-1\r\nreg_class=PlayerWnd\r\n"
    L"file_load=C:\\Music\\list.m3u\r\nwma_hack=400\r\n";

Section RunSection() {
  Section s = EarlierRun();
  s.entries[0].value = L"555";
  return s;
}

struct DllSession {
  sim::Host host;
  TimerWatch watch;
  DllSession() { host.player.playlist = {L"1.mp3", L"2.mp3", L"3.mp3", L"4.mp3", L"5.mp3"}; }
  ~DllSession() { End(); }
  std::wstring PrivateFile() const { return host.iniDirectory + L"\\corvane.ini"; }
  void Start() {
    ASSERT_TRUE(session::Start(host));
  }
  bool PumpUntilPlayerSaves(int n) {
    return host.PumpUntil([&] { return host.CountRequests(sim::code::SAVE_PLAYLIST) >= n; }, 5000);
  }
  int PlayerSaves() const { return host.CountRequests(sim::code::SAVE_PLAYLIST); }
  // The player's quit and unload; the quit must have stopped the timer.
  void End() {
    if (!host.module) return;
    host.Exit();
    for (UINT_PTR id : watch.Ids()) EXPECT_FALSE(KillTimer(nullptr, id)) << "the quit left timer " << id << " running";
    host.Pump();
    host.Unload();
  }
};

TEST(SettingsThroughTheDll, TicksWriteTheChosenFileOnly) {
  for (bool privateFile : {false, true}) {
    SCOPED_TRACE(privateFile ? "private file" : "player INI");
    DllSession s;
    const Ini playerIni = PlayerIni(false);
    std::string playerBytes = Encode(RenderNormal(playerIni), Encoding::Ansi);
    if (privateFile) {
      s.host.WriteFile(s.PrivateFile(), Encode(RUN_KEYS, Encoding::Ansi));
    } else {
      playerBytes += Encode(RUN_KEYS, Encoding::Ansi);
    }
    s.host.WriteFile(s.host.iniFile, playerBytes);
    const std::wstring chosen = privateFile ? s.PrivateFile() : s.host.iniFile;

    s.Start();
    ASSERT_TRUE(s.PumpUntilPlayerSaves(1)) << s.host.LogText();
    // Loaded and written back in place; "length" -1 became the player's 5.
    const std::vector<std::wstring> expected = {
        L"options=555", L"interval=1",  L"save_sel=1", L"length=5", L"reg_class=PlayerWnd",
        L"file_load=C:\\Music\\list.m3u", L"wma_hack=400", L"time_pos=-1", L"track=-2"};
    EXPECT_EQ(expected, SectionLines(chosen, L"Corvane"));
    if (privateFile) {
      EXPECT_EQ(playerBytes, s.host.ReadFile(s.host.iniFile)) << "the player's INI is left alone";
    } else {
      EXPECT_FALSE(Exists(s.PrivateFile()));
      EXPECT_EQ(Encode(RenderNormal(playerIni), Encoding::Ansi),
                WithoutSectionBytes(s.host.ReadFile(s.host.iniFile), Encoding::Ansi, L"Corvane"));
    }
  }
}

// The quit without any close before it (the timer still runs then), and the
// module freed, as another host may: a tick would call into freed code.
TEST(SettingsThroughTheDll, NoTickComesAfterTheQuitAndTheUnload) {
  DllSession s;
  s.host.WriteFile(s.host.iniFile, Encode(RUN_KEYS, Encoding::Ansi));
  s.Start();
  ASSERT_TRUE(s.PumpUntilPlayerSaves(1)) << "the timer runs";
  s.host.QuitAlone();
  s.host.Unload();
  const int ticks = s.watch.Ticks();
  s.host.PumpUntil([] { return false; }, 1500);
  EXPECT_EQ(ticks, s.watch.Ticks());
  for (UINT_PTR id : s.watch.Ids()) KillTimer(nullptr, id);
}

TEST(SettingsThroughTheDll, UninstallYesRemovesTheSectionForTheRestOfTheRun) {
  for (bool privateFile : {false, true}) {
    SCOPED_TRACE(privateFile ? "private file" : "player INI");
    DllSession s;
    const std::string playerOthers = "[Winamp]\r\nvolume=200\r\n[gen_other]\r\nk=v\r\n";
    s.host.WriteFile(s.host.iniFile, privateFile ? playerOthers : playerOthers + Encode(RUN_KEYS, Encoding::Ansi));
    if (privateFile) s.host.WriteFile(s.PrivateFile(), Encode(RUN_KEYS, Encoding::Ansi));
    const std::wstring kept = s.host.iniDirectory + L"\\corvane_positions.txt";
    s.host.WriteFile(kept, "Corvane kept positions 1\r\n60000\tC:\\book.mp3\r\n");
    const std::wstring chosen = privateFile ? s.PrivateFile() : s.host.iniFile;
    s.Start();
    ASSERT_TRUE(s.PumpUntilPlayerSaves(1));
    ASSERT_FALSE(SectionLines(chosen, L"Corvane").empty());

    s.host.boxAnswer = IDYES;
    EXPECT_EQ(0, s.host.Uninstall(s.host.mainWindow));
    EXPECT_EQ(1u, s.host.boxes.size());
    const std::string chosenAfter = s.host.ReadFile(chosen);
    EXPECT_TRUE(SectionLines(chosen, L"Corvane").empty());
    EXPECT_EQ(playerOthers, s.host.ReadFile(s.host.iniFile));
    EXPECT_FALSE(Exists(kept)) << "the kept positions go with the settings";

    const int saves = s.PlayerSaves();
    ASSERT_TRUE(s.PumpUntilPlayerSaves(saves + 1)) << "ticks go on asking the player";
    s.End();
    EXPECT_EQ(chosenAfter, s.host.ReadFile(chosen)) << "neither a tick nor the quit wrote it back";
    EXPECT_EQ(playerOthers, s.host.ReadFile(s.host.iniFile));
  }
}

// With the resume on, the ticks also keep a live record of the music playing:
// after the removal, neither a tick that sees it move on nor the quit puts a
// key back.
TEST(SettingsThroughTheDll, UninstallYesWithTheResumeOnLeavesNoKeyOfOurs) {
  DllSession s;
  const std::string playerOthers = "[Winamp]\r\nvolume=200\r\n";
  const std::wstring resumeOn = L"options=" + std::to_wstring(555 | OPT_RESUME_AFTER_CRASH);
  std::wstring keys = RUN_KEYS;
  keys.replace(keys.find(L"options=555"), 11, resumeOn);
  s.host.WriteFile(s.host.iniFile, playerOthers + Encode(keys, Encoding::Ansi));
  s.host.player.position = 2;
  s.host.player.timeMs = 30000;
  s.host.player.state = sim::play_state::PLAYING;
  s.Start();
  ASSERT_TRUE(s.PumpUntilPlayerSaves(1));
  ASSERT_NE(L"<missing>", s.host.ReadIni(s.host.iniFile, L"Corvane", L"live_state"));

  s.host.boxAnswer = IDYES;
  EXPECT_EQ(0, s.host.Uninstall(s.host.mainWindow));
  s.host.player.timeMs = 60000;
  ASSERT_TRUE(s.PumpUntilPlayerSaves(s.PlayerSaves() + 2)) << "ticks go on asking the player";
  EXPECT_TRUE(SectionLines(s.host.iniFile, L"Corvane").empty());
  s.End();
  EXPECT_EQ(playerOthers, s.host.ReadFile(s.host.iniFile));
}

TEST(SettingsThroughTheDll, UninstallNoKeepsSaving) {
  DllSession s;
  s.host.WriteFile(s.host.iniFile, Encode(RUN_KEYS, Encoding::Ansi));
  const std::wstring kept = s.host.iniDirectory + L"\\corvane_positions.txt";
  const std::string keptBytes = "Corvane kept positions 1\r\n60000\tC:\\book.mp3\r\n";
  s.host.WriteFile(kept, keptBytes);
  s.Start();
  ASSERT_TRUE(s.PumpUntilPlayerSaves(1));
  s.host.boxAnswer = IDNO;
  EXPECT_EQ(0, s.host.Uninstall(s.host.mainWindow));
  EXPECT_EQ(1u, s.host.boxes.size());
  EXPECT_EQ(keptBytes, s.host.ReadFile(kept));
  EXPECT_EQ(L"1", s.host.ReadIni(s.host.iniFile, L"Corvane", L"interval"));
  // Taken away behind the plug-in's back: the next tick writes it again.
  WritePrivateProfileStringW(L"Corvane", nullptr, nullptr, s.host.iniFile.c_str());
  ASSERT_TRUE(s.PumpUntilPlayerSaves(s.PlayerSaves() + 1));
  EXPECT_EQ(L"-2", s.host.ReadIni(s.host.iniFile, L"Corvane", L"track"));
}

// Any number of saves and a removal, in the player's own INI, by the real thing.
TEST(SettingsThroughTheDll, SharedPlayerIniComesBackAsItWas) {
  const struct {
    Encoding encoding;
    bool normalForm;
    bool wide;
  } cases[] = {
      {Encoding::Ansi, true, false},
      {Encoding::Utf8Bom, true, true},
      {Encoding::Utf16Le, true, true},
      {Encoding::Ansi, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(EncodingName(c.encoding)) + (c.normalForm ? ", normal form" : ", loose form"));
    DllSession s;
    const Ini ini = WithSectionAt(PlayerIni(c.wide), RunSection(), 2);
    const Ini others = WithoutSection(ini, L"Corvane");
    s.host.WriteFile(s.host.iniFile, Encode(c.normalForm ? RenderNormal(ini) : RenderLoose(ini), c.encoding));
    s.Start();
    ASSERT_TRUE(s.PumpUntilPlayerSaves(2));
    s.host.boxAnswer = IDYES;
    s.host.Uninstall(s.host.mainWindow);
    ASSERT_TRUE(s.PumpUntilPlayerSaves(3));
    s.End();

    const std::string bytes = s.host.ReadFile(s.host.iniFile);
    EXPECT_EQ(others, Parse(Decode(bytes, c.encoding))) << Describe(Parse(Decode(bytes, c.encoding)));
    if (c.normalForm) EXPECT_TRUE(Encode(RenderNormal(others), c.encoding) == bytes) << "byte for byte";
  }
}

std::wstring Key(const PlayerRun& run, const wchar_t* key) {
  return run.host.ReadIni(run.SettingsFile(), L"Corvane", key);
}

// The player's INI path as long as its wide answer can be, past what the
// platform's profile services take: the settings never go to a file named by a
// cut of it, nor to the files of garbage names those services write for such a
// path, and the player's file is left as it was.
TEST(SettingsFile, HoldsAnyPathThePlayerGives) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  PlayerRun run;
  // The stray files such a path makes the profile services write go to the
  // current folder: the player's folder here, where they are counted.
  ASSERT_TRUE(SetCurrentDirectoryW(run.host.iniDirectory.c_str()));
  const std::wstring longFile = run.host.iniDirectory + L"\\" + std::wstring(240, L'w') + L".ini";
  ASSERT_GT(longFile.size(), 260u);
  ASSERT_LT(longFile.size(), 520u);
  run.host.WriteFile(longFile, "[Winamp]\r\nvolume=200\r\n");
  ASSERT_TRUE(fixture::Exists(longFile)) << "the platform takes paths this long";
  run.host.options.misbehave.pathAnswers[sim::code::GET_INI_FILE] = longFile;
  ASSERT_TRUE(run.Start());
  run.host.SendToMain(WM_CLOSE, 0, 0);
  run.End();
  EXPECT_EQ("[Winamp]\r\nvolume=200\r\n", run.host.ReadFile(longFile));
  // Only the two INI files are in the folder: nothing under a cut name.
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((run.host.iniDirectory + L"\\*").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  int files = 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  EXPECT_EQ(2, files);
  SetCurrentDirectoryW(previous);
}

// An empty INI folder names no private file; without that the path would be
// the root of the current drive, where another program's corvane.ini may lie.
TEST(SettingsFile, AnEmptyFolderMeansNoPrivateFile) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
  const std::wstring atRoot = L"C:\\corvane.ini";
  const std::string rootBytes = "[Corvane]\r\noptions=7\r\n";
  {
    PlayerRun run;
    run.host.WriteFile(atRoot, rootBytes);
    run.host.options.misbehave.pathAnswers[sim::code::GET_INI_FOLDER] = L"";
    ASSERT_TRUE(run.Start());
    run.host.SendToMain(WM_CLOSE, 0, 0);
    EXPECT_EQ(L"2603", Key(run, L"options")) << "the player's INI holds the settings";
    EXPECT_EQ(rootBytes, run.host.ReadFile(atRoot));
  }
  DeleteFileW(atRoot.c_str());
  SetCurrentDirectoryW(previous);
}

// Texts that fill their buffers with a surrogate pair across the last place:
// loaded, and so written back, without the half pair.
TEST(Cuts, NeverSplitACharacter) {
  PlayerRun run(FileKind::PrivateFile);
  const std::wstring pair = L"\xD83D\xDE00";
  const std::wstring regClass = std::wstring(REG_CLASS_CAPACITY - 2, L'a') + pair;
  const std::wstring fileLoad = std::wstring(FILE_LOAD_CAPACITY - 2, L'b') + pair;
  std::wstring text = L"\xFEFF[Corvane]\r\noptions=2603\r\nreg_class=" + regClass + L"\r\nfile_load=" + fileLoad + L"\r\n";
  run.host.WriteFile(run.SettingsFile(), std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  // The caption of the plug-in's boxes, from a pack's description of 254
  // characters and a pair.
  run.host.options.languagePack[34] = std::wstring(254, L'c') + pair + L"%s";
  ASSERT_TRUE(run.Start());
  run.host.boxAnswer = IDNO;
  run.host.Uninstall(run.host.mainWindow);
  ASSERT_EQ(1u, run.host.boxes.size());
  EXPECT_EQ(std::wstring(254, L'c'), run.host.boxes[0].caption);
  run.host.SendToMain(WM_CLOSE, 0, 0);
  EXPECT_EQ(std::wstring(REG_CLASS_CAPACITY - 2, L'a'), Key(run, L"reg_class"));
  EXPECT_EQ(std::wstring(FILE_LOAD_CAPACITY - 2, L'b'), Key(run, L"file_load"));
}

}  // namespace
