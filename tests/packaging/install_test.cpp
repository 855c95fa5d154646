// The built installer, run silently under Wine into fake player folders: what it
// adds to the folder and to the registry, what it refuses, and what its
// uninstaller takes away again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/version.h"
#include "release_fixture.h"
#include "test_names.h"

namespace {

using namespace release;

enum class Folder { Player, NoExecutable, NoPlugins };
enum class Chosen { ThroughRegistry, ThroughProgramsList, PastAStaleRecord, OnCommandLine };
enum class Running { No, PlayerWindow, HoldingTheDll };

struct Case {
  const char* name;
  Folder folder;
  Chosen chosen;
  bool olderDll;  // Plugins already holds an older gen_corvane.dll
  Running running;
  bool installs;
};

const Case CASES[] = {
    {"a player folder found through the registry", Folder::Player, Chosen::ThroughRegistry, false, Running::No, true},
    {"a player folder found through the player's programs-list entry", Folder::Player, Chosen::ThroughProgramsList,
     false, Running::No, true},
    {"the programs-list entry wins over a recorded folder that lost its player", Folder::Player,
     Chosen::PastAStaleRecord, false, Running::No, true},
    {"a player folder given with /D, the registry naming another", Folder::Player, Chosen::OnCommandLine, false,
     Running::No, true},
    {"an older DLL is replaced", Folder::Player, Chosen::ThroughRegistry, true, Running::No, true},
    {"a folder without the player's executable is refused", Folder::NoExecutable, Chosen::OnCommandLine, false,
     Running::No, false},
    {"a folder without a Plugins folder is refused", Folder::NoPlugins, Chosen::ThroughRegistry, false, Running::No,
     false},
    {"a running player stops a silent install", Folder::Player, Chosen::ThroughRegistry, false, Running::PlayerWindow,
     false},
    {"a player under another window class holding the older DLL stops a silent install", Folder::Player,
     Chosen::ThroughRegistry, true, Running::HoldingTheDll, false},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Installer : public testing::TestWithParam<Case> {};

TEST_P(Installer, SilentInstallAndUninstall) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.name);
  const std::string dll = ReadAll(sim::PluginPath());
  ASSERT_FALSE(dll.empty());
  ASSERT_TRUE(Exists(SetupPath())) << sim::Narrow(SetupPath());
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player =
      scratch.MakePlayer(L"Winamp", c.folder != Folder::NoExecutable, c.folder != Folder::NoPlugins);
  const std::wstring plugins = player + L"\\Plugins";
  const std::wstring elsewhere = c.chosen == Chosen::OnCommandLine ? scratch.MakePlayer(L"elsewhere") : L"";
  // Loadable, so that a process can hold it: the DLL with bytes after its image.
  if (c.olderDll) ASSERT_TRUE(WriteAll(plugins + L"\\gen_corvane.dll", dll + "an older build"));
  const Tree before = Snapshot(scratch.root());

  std::wstring command = L"\"" + SetupPath() + L"\" /S";
  switch (c.chosen) {
    case Chosen::ThroughRegistry:
      ASSERT_TRUE(RecordPlayerFolder(player));
      break;
    case Chosen::ThroughProgramsList:
      ASSERT_TRUE(RecordPlayerUninstaller(player));
      break;
    case Chosen::PastAStaleRecord:
      ASSERT_TRUE(RecordPlayerFolder(scratch.root() + L"\\Winamp, removed since"));
      ASSERT_TRUE(RecordPlayerUninstaller(player));
      break;
    case Chosen::OnCommandLine:
      ASSERT_TRUE(RecordPlayerFolder(elsewhere));
      command += L" /D=" + player;  // last, without quotation marks
      break;
  }

  int code;
  {
    std::unique_ptr<PlayerWindow> window;
    DllHolder holder;
    if (c.running == Running::PlayerWindow) window.reset(new PlayerWindow);
    if (c.running == Running::HoldingTheDll) ASSERT_TRUE(holder.Start(plugins + L"\\gen_corvane.dll"));
    code = RunAndWait(command);
    if (c.running == Running::HoldingTheDll) EXPECT_TRUE(holder.Finish());
  }

  if (!c.installs) {
    EXPECT_EQ(2, code) << "refused by the script";
    const Tree after = Snapshot(scratch.root());
    EXPECT_TRUE(before == after) << Differences(before, after);
    EXPECT_TRUE(CorvaneEntries().empty());
    return;
  }

  ASSERT_EQ(0, code);
  const std::wstring uninstaller = plugins + L"\\" + UNINSTALLER;
  Tree expected = before;
  expected[L"\\Winamp\\Plugins\\gen_corvane.dll"] = dll;
  Tree installed = Snapshot(scratch.root());
  ASSERT_TRUE(installed.count(L"\\Winamp\\Plugins\\corvane-uninstall.exe")) << Differences(expected, installed);
  expected[L"\\Winamp\\Plugins\\corvane-uninstall.exe"] = installed[L"\\Winamp\\Plugins\\corvane-uninstall.exe"];
  EXPECT_TRUE(expected == installed) << "the DLL and the uninstaller, nothing else:" << Differences(expected, installed);

  const std::wstring entry = EntryFor(plugins);
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(1u, CorvaneEntries().size());
  EXPECT_EQ(PLUGIN_VERSION_W, ReadString(HKEY_LOCAL_MACHINE, entry, L"DisplayVersion"));
  EXPECT_EQ(L"\"" + uninstaller + L"\"", ReadString(HKEY_LOCAL_MACHINE, entry, L"UninstallString"));
  EXPECT_NE(std::wstring::npos, ReadString(HKEY_LOCAL_MACHINE, entry, L"DisplayName").find(L"Corvane"));

  // What an administrator runs: the programs list's quiet command, which answers
  // once the plug-in is gone.
  std::wstring quiet = ReadString(HKEY_LOCAL_MACHINE, entry, L"QuietUninstallString");
  EXPECT_EQ(L"\"" + uninstaller + L"\" /S", quiet);
  EXPECT_EQ(0, RunAndWait(quiet));
  EXPECT_FALSE(Exists(plugins + L"\\gen_corvane.dll"));
  EXPECT_TRUE(CorvaneEntries().empty());
  EXPECT_TRUE(WaitUntilGone(uninstaller, 10000));
  Tree left = before;
  left.erase(L"\\Winamp\\Plugins\\gen_corvane.dll");  // an older one went with the install
  const Tree after = Snapshot(scratch.root());
  EXPECT_TRUE(left == after) << "the player's settings stay, the plug-in goes:" << Differences(left, after);
}

INSTANTIATE_TEST_SUITE_P(Cases, Installer, testing::ValuesIn(CASES), test_names::ByName<Case>);

// NSIS takes /D= only unquoted and in capitals at the very end; any other spelling
// would leave the recorded folder to be used without a word.
TEST(Installer, AFolderNamedButNotTakenIsRefused) {
  const wchar_t* const FORMS[] = {L" \"/D=%s\"", L" /d=%s"};
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring recorded = scratch.MakePlayer(L"Recorded");
  const std::wstring named = scratch.MakePlayer(L"Named");
  ASSERT_TRUE(RecordPlayerFolder(recorded));
  const Tree before = Snapshot(scratch.root());
  for (const wchar_t* form : FORMS) {
    std::wstring argument = form;
    argument.replace(argument.find(L"%s"), 2, named);
    SCOPED_TRACE(sim::Narrow(argument));
    EXPECT_EQ(2, RunAndWait(L"\"" + SetupPath() + L"\" /S" + argument));
    const Tree after = Snapshot(scratch.root());
    EXPECT_TRUE(before == after) << Differences(before, after);
    EXPECT_TRUE(CorvaneEntries().empty());
  }
}

}  // namespace
