// Odd orders of events through the real DLL: quit while the Preferences dialog
// is open, the main window destroyed before quit, an initialisation that
// stopped early followed by everything else, the owner and a user module
// unloaded in both orders, and a settings file taken away or locked while the
// player runs. The player stays up, nothing of the plug-in runs after its
// unload, and nobody's data changes but the plug-in's own section.
#include <gtest/gtest.h>

#include "base/host_codes.h"
#include "ini_fixture.h"
#include "modules.h"
#include "session.h"
#include "state/settings.h"

using namespace session;

namespace {

const DWORD RESTORE = OPT_AUTOPLAY | OPT_RESTORE_POSITION | OPT_CHECK_LENGTH;

bool ModuleGone() { return GetModuleHandleW(L"gen_corvane.dll") == nullptr; }

void PumpFor(sim::Host& host, DWORD ms) { host.PumpUntil([] { return false; }, ms); }

// At the end of a Windows session the quit comes with the Preferences still
// open: the dialog goes after the plug-in; its page and tab were the plug-in's,
// and the player's own procedure must have them back.
TEST(Orders, QuitAndUnloadWhileThePreferencesAreOpen) {
  for (bool onExtraTab : {false, true}) {
    SCOPED_TRACE(onExtraTab ? "on the second tab" : "on the first tab");
    PlayerRun run;
    run.Set(L"options", long(RESTORE));
    run.Set(L"interval", 1);
    run.Set(L"wa_cur_page", onExtraTab ? 1 : 0);
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    run.host.Config();
    ASSERT_NE(nullptr, run.host.pageDialog);
    ASSERT_TRUE(run.host.EndSession());
    run.End();
    EXPECT_TRUE(ModuleGone());
    EXPECT_NE(nullptr, run.host.prefsDialog) << "the player's dialog is still open";
    PumpFor(run.host, 1200);
    EXPECT_TRUE(run.host.ClosePrefs());
    EXPECT_EQ(onExtraTab ? L"1" : L"0", run.host.ReadIni(run.SettingsFile(), L"Corvane", L"wa_cur_page"));
  }
}

// WM_DESTROY without any close-type message first: nothing but the tab is
// saved, the quit stops the timer and leaves the gone window alone.
TEST(Orders, MainWindowDestroyedBeforeQuit) {
  PlayerRun run;
  run.Set(L"options", long(RESTORE));
  run.Set(L"interval", 1);
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  ASSERT_TRUE(DestroyWindow(run.host.mainWindow));
  const std::string before = run.host.ReadFile(run.SettingsFile());
  // The player hands its stale window to the uninstall: no question can be
  // shown there, so nothing is removed.
  run.host.boxAnswer = IDYES;
  EXPECT_EQ(0, run.host.Uninstall(run.host.mainWindow));
  run.End();
  PumpFor(run.host, 1200);
  EXPECT_TRUE(ModuleGone());
  EXPECT_EQ(L"<missing>", run.host.ReadIni(run.SettingsFile(), L"Corvane", L"time_pos")) << "no close, no save";
  EXPECT_EQ(before, fixture::WithoutSectionBytes(run.host.ReadFile(run.SettingsFile()), fixture::Encoding::Ansi,
                                                 L"Corvane") + "[Corvane]\r\noptions=11\r\ninterval=1\r\n");
}

struct EarlyStop {
  const char* name;
  DWORD version;
  bool noServiceManager;
};
const EarlyStop EARLY_STOPS[] = {{"too old", 0x504F, false}, {"no service manager", 0x5066, true}};

// Stopped early: the player frees the module at once and calls nothing more of
// it; a fresh copy then answers the uninstall.
TEST(Orders, InitialisationThatStoppedEarlyThenEverythingElse) {
  for (const EarlyStop& stop : EARLY_STOPS) {
    for (int answer : {IDNO, IDYES}) {
      SCOPED_TRACE(std::string(stop.name) + (answer == IDYES ? ", uninstall yes" : ", uninstall no"));
      PlayerRun run;
      run.host.options.version = stop.version;
      run.host.options.misbehave.overrideServiceManager = stop.noServiceManager;
      run.Set(L"options", long(RESTORE));
      run.Set(L"interval", 1);
      ASSERT_FALSE(run.Start());
      EXPECT_TRUE(ModuleGone()) << "freed after the failed init";
      const size_t boxes = run.host.boxes.size();
      PumpFor(run.host, 1200);
      EXPECT_EQ(0, run.watch.Ticks()) << "no timer was started";
      ASSERT_TRUE(session::Load(run.host));
      run.host.boxAnswer = answer;
      EXPECT_EQ(0, run.host.Uninstall(nullptr));
      EXPECT_EQ(boxes + 1, run.host.boxes.size()) << "the question is asked";
      run.host.SendToMain(WM_CLOSE, 0, 0);
      run.End();
      EXPECT_TRUE(ModuleGone());
      const std::vector<std::wstring> section = run.Section();
      if (answer == IDYES) EXPECT_TRUE(section.empty());
      else EXPECT_EQ(2u, section.size()) << "the section as the test wrote it";
      EXPECT_EQ(std::string(PLAYER_INI), fixture::WithoutSectionBytes(run.host.ReadFile(run.host.iniFile),
                                                                      fixture::Encoding::Ansi, L"Corvane"));
    }
  }
}

// Each module quits and is unloaded, in both orders of loading and both orders
// of unloading; the player's Preferences dialog then opens and closes on what
// the player has left.
TEST(Orders, OwnerAndUserUnloadedInBothOrders) {
  for (prefs_test::Order order : {prefs_test::Order::CorvaneFirst, prefs_test::Order::UserFirst}) {
    for (bool ownerGoesFirst : {true, false}) {
      SCOPED_TRACE(std::string(prefs_test::OrderName(order)) + (ownerGoesFirst ? ", owner unloaded first" : ", user unloaded first"));
      prefs_test::Modules m;
      ASSERT_TRUE(m.Start(order));
      m.QuitBoth(order);
      const bool corvaneOwns = order == prefs_test::Order::CorvaneFirst;
      std::wstring userPath = m.user.plugin->path;
      if (ownerGoesFirst == corvaneOwns) {
        m.host.Unload();
        m.user.plugin->Unload();
      } else {
        m.user.plugin->Unload();
        m.host.Unload();
      }
      EXPECT_TRUE(ModuleGone());
      EXPECT_EQ(nullptr, GetModuleHandleW(userPath.c_str()));
      EXPECT_EQ(nullptr, m.Table());
      EXPECT_NE(nullptr, m.host.OpenPrefs());
      EXPECT_TRUE(m.host.prefsPages.empty()) << "every page was removed";
      EXPECT_TRUE(m.host.ClosePrefs());
    }
  }
}

// The settings file changes under the running player. Whatever the next save
// can or cannot do, the player's own keys stay and nothing is reported.
struct FileFault {
  const char* name;
  std::function<void(PlayerRun&, HANDLE*)> apply;
  std::function<void(PlayerRun&, const std::string& before)> check;
};

const FileFault FILE_FAULTS[] = {
    {"locked by another program",
     [](PlayerRun& r, HANDLE* lock) {
       *lock = CreateFileW(r.SettingsFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       ASSERT_NE(INVALID_HANDLE_VALUE, *lock);
     },
     [](PlayerRun& r, const std::string& before) { EXPECT_EQ(before, r.host.ReadFile(r.SettingsFile())); }},
    {"deleted",
     [](PlayerRun& r, HANDLE*) { ASSERT_TRUE(DeleteFileW(r.SettingsFile().c_str())); },
     [](PlayerRun& r, const std::string&) {
       EXPECT_EQ(L"95000", r.host.ReadIni(r.SettingsFile(), L"Corvane", L"time_pos")) << "the save makes it again";
     }},
};

TEST(Orders, SettingsFileTakenAwayWhileRunning) {
  for (const FileFault& fault : FILE_FAULTS) {
    SCOPED_TRACE(fault.name);
    PlayerRun run(FileKind::PrivateFile);
    session::FillPlaylist(run.host, 5);
    run.Set(L"options", long(RESTORE));
    run.Set(L"time_pos", 61000);
    run.Set(L"track", 2);
    run.Set(L"length", 5);
    ASSERT_TRUE(run.Start());
    run.host.Pump();
    run.host.player.timeMs = 95000;
    const std::string before = run.host.ReadFile(run.SettingsFile());
    HANDLE lock = INVALID_HANDLE_VALUE;
    fault.apply(run, &lock);
    run.host.SendToMain(WM_CLOSE, 0, 0);
    run.End();
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    fault.check(run, before);
    EXPECT_EQ(std::string(PLAYER_INI), run.host.ReadFile(run.host.iniFile));
  }
}

// The player's INI folder goes while the player runs: nothing can be written,
// and nothing else is created in its place.
TEST(Orders, SettingsFolderGoneWhileRunning) {
  PlayerRun run;
  const std::wstring folder = run.host.iniDirectory + L"\\profile";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring file = folder + L"\\winamp.ini";
  run.host.WriteFile(file, "[Winamp]\r\nvolume=200\r\n");
  run.host.options.misbehave.pathAnswers[sim::code::GET_INI_FOLDER] = folder;
  run.host.options.misbehave.pathAnswers[sim::code::GET_INI_FILE] = file;
  ASSERT_TRUE(run.Start());
  run.host.Pump();
  ASSERT_TRUE(DeleteFileW(file.c_str()));
  ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
  run.host.SendToMain(WM_CLOSE, 0, 0);
  run.End();
  EXPECT_FALSE(fixture::Exists(folder));
  EXPECT_EQ(std::string(PLAYER_INI), run.host.ReadFile(run.host.iniFile));
}

}  // namespace
