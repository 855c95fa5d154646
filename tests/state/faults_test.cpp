// Files that cannot be written, or vanish: no crash, nothing else in the file
// changed, and the next save after the obstacle is gone writes again.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "linked.h"
#include "player_tap.h"
#include "state/save.h"
#include "state/test_seams.h"

using namespace fixture;

namespace {

// One case's working state, handed to each of its callbacks: the path the obstacle sits on, the
// handle that holds it if there is one, and the bytes that must survive around the plug-in's
// section.
struct Situation {
  LinkedPlugin plugin;
  std::wstring file;
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string original;
};

// A case with `prepare` points the player at an INI that cannot exist yet, so the loop also reads
// a null `prepare` as "write the player's INI first".
struct ObstacleCase {
  const char* name;
  std::function<void(Situation&)> prepare;  // before the file is chosen
  std::function<bool(Situation&)> apply;    // false: the platform lets the write through anyway
  std::function<void(Situation&)> lift;
};

// OPEN_EXISTING creates nothing, so the file must be there before a case holds it. A `share` of 0
// makes other opens fail until the handle is closed.
HANDLE Hold(const std::wstring& file, DWORD access, DWORD share) {
  return CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The loop can lift the same obstacle twice; resetting the handle keeps the second call from
// closing a stale handle value.
void Release(Situation& s) {
  CloseHandle(s.handle);
  s.handle = INVALID_HANDLE_VALUE;
}

void SaveEveryWay() {
  LoadSettings();
  SaveState(true, false);
  SaveState(false, false);
  CurrentTabSetting(nullptr, -1, 1, 1, 0);
  OnSaveTimer(nullptr, WM_TIMER, 0, 0);
}

TEST(UnwritableSettingsFile, NothingChangesAndTheNextSaveWritesAgain) {
  const ObstacleCase cases[] = {
      {"missing INI directory",
       [](Situation& s) { s.plugin.host.iniFile = s.plugin.host.iniDirectory + L"\\gone\\winamp.ini"; },
       [](Situation&) { return true; },
       [](Situation& s) { CreateDirectoryW((s.plugin.host.iniDirectory + L"\\gone").c_str(), nullptr); }},
      {"locked: opened without sharing", nullptr,
       [](Situation& s) {
         s.handle = Hold(s.file, GENERIC_READ | GENERIC_WRITE, 0);
         return s.handle != INVALID_HANDLE_VALUE;
       },
       Release},
      {"held by a reader that denies writing", nullptr,
       [](Situation& s) {
         s.handle = Hold(s.file, GENERIC_READ, FILE_SHARE_READ);
         return s.handle != INVALID_HANDLE_VALUE;
       },
       Release},
      {"read-only", nullptr,
       [](Situation& s) {
         SetFileAttributesW(s.file.c_str(), FILE_ATTRIBUTE_READONLY);
         // Wine maps the attribute to the Unix permissions, which do not bind root.
         HANDLE probe = Hold(s.file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
         // A refused open for writing proves that the attribute binds this user, so the strict
         // checks apply.
         if (probe == INVALID_HANDLE_VALUE) return true;
         CloseHandle(probe);
         std::printf("note: this user may write read-only files; the write goes through\n");
         return false;
       },
       [](Situation& s) { SetFileAttributesW(s.file.c_str(), FILE_ATTRIBUTE_NORMAL); }},
  };
  for (const ObstacleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Situation s;
    sim::Host& host = s.plugin.host;
    host.player.playlist = {L"a.mp3", L"b.mp3"};
    if (c.prepare) c.prepare(s);
    s.file = host.iniFile;
    s.original = Encode(RenderNormal(PlayerIni(false)), Encoding::Ansi);
    // With the folder missing there is nothing to preserve: `original` becomes empty, and the
    // final compare then demands a file holding the plug-in's section alone.
    if (!c.prepare) host.WriteFile(s.file, s.original);
    else s.original.clear();
    ChooseSettingsFile();
    // The obstacle is put on `s.file`, so the case proves something only if the plug-in chose that
    // same path.
    ASSERT_EQ(s.file, SettingsFile());
    Settings().save_sel = 1;

    const bool refused = c.apply(s);
    SaveEveryWay();
    if (refused) {
      if (c.prepare) {
        EXPECT_FALSE(Exists(host.iniDirectory + L"\\gone")) << "no folder is created";
      } else {
        // The file held without sharing could not be read back for the compare, so the obstacle
        // goes first. The folder case must not lift here, as its lift creates the very folder
        // checked above.
        c.lift(s);
        EXPECT_EQ(s.original, host.ReadFile(s.file));
      }
    }
    EXPECT_EQ(1, host.CountRequests(sim::code::SAVE_PLAYLIST)) << "the tick still asked the player";
    c.lift(s);

    SaveState(false, false);
    const std::vector<std::wstring> keys = SectionLines(s.file, L"Corvane");
    // Stops the test before the indexing below could run past a short list.
    ASSERT_GE(keys.size(), 8u);
    // Compared with the setting in memory, not with a fixed number.
    EXPECT_EQ(L"options=" + std::to_wstring(int(Settings().OptionFlags)), keys[0]);
    EXPECT_EQ(L"track=-2", keys[3]);
    EXPECT_EQ(s.original, WithoutSectionBytes(host.ReadFile(s.file), Encoding::Ansi, L"Corvane"));
  }
}

TEST(PrivateSettingsFile, DeletedWhileRunningIsCreatedAgainAtTheSamePath) {
  LinkedPlugin plugin;
  sim::Host& host = plugin.host;
  const std::string playerIni = "[Winamp]\r\nvolume=200\r\n";
  host.WriteFile(host.iniFile, playerIni);
  plugin.WriteSettings(plugin.PrivateFile(), L"interval=30\r\nwma_hack=400\r\n");
  ChooseSettingsFile();
  LoadSettings();
  ASSERT_EQ(plugin.PrivateFile(), SettingsFile());
  SaveState(false, false);

  ASSERT_TRUE(DeleteFileW(plugin.PrivateFile().c_str()));
  // The file is not chosen again after the deletion, so this save must return to the private path
  // and not fall back to the player's INI.
  SaveState(false, false);
  ASSERT_TRUE(Exists(plugin.PrivateFile()));
  const std::vector<std::wstring> keys = SectionLines(plugin.PrivateFile(), L"Corvane");
  // `interval=30` can only come from memory, loaded before the file was deleted.
  const std::vector<std::wstring> expected = {L"options=2603", L"length=0",          L"time_pos=-1",
                                              L"track=-2",     L"interval=30",       L"reg_class=",
                                              L"file_load=",   L"save_sel=0"};
  EXPECT_EQ(expected, keys) << "every key again; the file-only key went with the file";
  EXPECT_EQ(playerIni, host.ReadFile(host.iniFile));
}

}  // namespace
