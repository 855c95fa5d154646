// The built installer, run silently under Wine into fake player folders: what it
// adds to the folder and to the registry, what it refuses, and what its
// uninstaller takes away again.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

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

// The command line as given, byte for byte, through CreateProcess: NSIS takes
// " /D=" only in capitals, puts whatever follows into the folder, and drops a
// folder it cannot use, so each of these would otherwise install somewhere else
// or wait on pages. %N is the named player's folder, %F the same with forward
// slashes; the registry records another player's folder.
enum class Lands { Nowhere, Named, Recorded };

struct CommandLineCase {
  const wchar_t* arguments;
  int code;
  Lands lands;
};

const CommandLineCase COMMAND_LINES[] = {
    {L" /S /D=%N", 0, Lands::Named},
    {L" /S /D=%N\\", 0, Lands::Named},
    {L" /S", 0, Lands::Recorded},
    {L" /S /D=\"%N\"", 2, Lands::Nowhere},
    {L" /S \"/D=%N\"", 2, Lands::Nowhere},
    {L" /S /d=%N", 2, Lands::Nowhere},
    {L" /S /D=Winamp2", 2, Lands::Nowhere},
    {L" /S /D=\\Winamp2", 2, Lands::Nowhere},
    {L" /S /D=%F", 2, Lands::Nowhere},
    {L" /S /D=", 2, Lands::Nowhere},
    {L" /D=%N /S", 2, Lands::Nowhere},
    {L" /S /D=%N /S", 2, Lands::Nowhere},
    {L" /S /D=%N ", 2, Lands::Nowhere},
    {L" /S /D=%N\\..\\Winamp2", 2, Lands::Nowhere},
    // A tab separates arguments as a space does; /S counts only in capitals, as
    // NSIS takes it.
    {L" /S\t/D=%N", 0, Lands::Named},
    {L"\t/S", 0, Lands::Recorded},
    {L" /S\t", 0, Lands::Recorded},
    {L" /S\t/d=%N", 2, Lands::Nowhere},
    {L" /S\t/D=\"%N\"", 2, Lands::Nowhere},
    {L" /S /D=%N\t", 2, Lands::Nowhere},
};

std::wstring Expand(const wchar_t* arguments, const std::wstring& named) {
  std::wstring forward = named;
  for (wchar_t& c : forward) {
    if (c == L'\\') c = L'/';
  }
  std::wstring text = arguments;
  for (size_t at; (at = text.find(L"%N")) != std::wstring::npos;) text.replace(at, 2, named);
  for (size_t at; (at = text.find(L"%F")) != std::wstring::npos;) text.replace(at, 2, forward);
  return text;
}

TEST(Installer, TheCommandLineIsTakenExactlyOrRefused) {
  for (const CommandLineCase& c : COMMAND_LINES) {
    RegistryGuard registry;
    Scratch scratch;
    const std::wstring recorded = scratch.MakePlayer(L"Recorded");
    const std::wstring named = scratch.MakePlayer(L"Winamp2");
    ASSERT_TRUE(RecordPlayerFolder(recorded));
    const Tree before = Snapshot(scratch.root());
    const std::wstring arguments = Expand(c.arguments, named);
    SCOPED_TRACE(sim::Narrow(arguments));
    // A run that shows a page or a message box waits there and is ended after a minute.
    const int code = RunAndWait(L"\"" + SetupPath() + L"\"" + arguments);
    EXPECT_EQ(c.code, code);
    Tree expected = before;
    const std::wstring into = c.lands == Lands::Named ? L"\\Winamp2" : L"\\Recorded";
    if (c.lands != Lands::Nowhere) {
      expected[into + L"\\Plugins\\gen_corvane.dll"] = ReadAll(sim::PluginPath());
      expected[into + L"\\Plugins\\corvane-uninstall.exe"] = ReadAll(BuiltUninstallerPath());
    }
    const Tree after = Snapshot(scratch.root());
    EXPECT_TRUE(expected == after) << Differences(expected, after);
    const std::vector<Entry> entries = CorvaneEntries();
    if (c.lands == Lands::Nowhere) {
      EXPECT_TRUE(entries.empty());
    } else {
      ASSERT_EQ(1u, entries.size());
      EXPECT_EQ(scratch.root() + into + L"\\Plugins", entries[0].location);
    }
    // The table of what happened, for the record.
    const bool intoNamed = after.count(L"\\Winamp2\\Plugins\\gen_corvane.dll") != 0;
    const bool intoRecorded = after.count(L"\\Recorded\\Plugins\\gen_corvane.dll") != 0;
    std::string shown = sim::Narrow(c.arguments);
    for (size_t at; (at = shown.find('\t')) != std::string::npos;) shown.replace(at, 1, "<tab>");
    std::printf("  `%s`%*s -> %2d, %s\n", shown.c_str(), int(28 - shown.size()), "", code,
                intoNamed ? "installed into the named folder"
                : intoRecorded ? "installed into the recorded folder"
                : before == after ? "nothing changed" : "files changed, none installed");
  }
}

// Everything is decided before the first file is copied: with every entry name of
// the programs list taken by other folders, nothing reaches the player's folder.
TEST(Installer, ARefusedRunChangesNothing) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  for (int n = 1; n <= 100; ++n) {
    std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane";
    if (n > 1) key += L" " + std::to_wstring(n);
    ASSERT_TRUE(SetString(HKEY_LOCAL_MACHINE, key, L"InstallLocation", L"C:\\elsewhere " + std::to_wstring(n)));
  }
  const Tree before = Snapshot(scratch.root());
  EXPECT_EQ(2, RunAndWait(L"\"" + SetupPath() + L"\" /S /D=" + player));
  const Tree after = Snapshot(scratch.root());
  EXPECT_TRUE(before == after) << Differences(before, after);
  EXPECT_EQ(100u, CorvaneEntries().size());
  EXPECT_TRUE(EntryFor(player + L"\\Plugins").empty());
}

// Without administrator rights (XP as a user, UAC off) the entry under
// HKEY_LOCAL_MACHINE cannot be written, whatever the folder: both programs refuse
// before they change anything.
TEST(Installer, WithoutAdministratorRightsBothRefuse) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  const Tree before = Snapshot(scratch.root());
  EXPECT_EQ(2, RunAndWait(L"\"" + SetupPath() + L"\" /S /D=" + player, true));
  Tree after = Snapshot(scratch.root());
  EXPECT_TRUE(before == after) << Differences(before, after);
  EXPECT_TRUE(CorvaneEntries().empty());

  ASSERT_NO_FATAL_FAILURE(Install(player));
  const Tree installed = Snapshot(scratch.root());
  const std::wstring entry = EntryFor(player + L"\\Plugins");
  EXPECT_EQ(2, RunAndWait(L"\"" + player + L"\\Plugins\\" + UNINSTALLER + L"\" /S", true));
  after = Snapshot(scratch.root());
  EXPECT_TRUE(installed == after) << Differences(installed, after);
  EXPECT_EQ(entry, EntryFor(player + L"\\Plugins"));
}

// One player folder reached by two spellings is one installation: one entry,
// which keeps the spelling it was made with and which the uninstaller reached
// through either spelling removes, with the logon entry written under the other
// spelling. A spelling that goes away (a network drive, a mapped folder) takes
// nothing with it: the uninstaller in the folder still finds the entry made
// through it, and an install under the folder's own name writes that entry
// again rather than a second one beside it.
TEST(Installer, OneFolderUnderTwoSpellingsIsOneInstallation) {
  ASSERT_TRUE(Exists(SpellingsRoot() + L"\\away\\link")) << "made by the test run's set-up, spellings.cmake";
  struct Spelling {
    const char* name;
    std::wstring other;
    bool canGo;  // it goes with SpellingsRoot()\away
  };
  RegistryGuard registry;
  const std::wstring player = SpellingsRoot() + L"\\real\\Winamp Player";
  const std::wstring plugins = player + L"\\Plugins";
  std::vector<Spelling> spellings;
  {
    PlayerAt made(player);
    spellings = {{"a link onto a folder above it", SpellingsRoot() + L"\\away\\link\\Winamp Player", true},
                 {"a drive letter mapped onto a folder above it", std::wstring(MAPPED_DRIVE) + L"\\Winamp Player", false},
                 {"its short name", ShortName(player), false}};
  }
  for (const Spelling& s : spellings) {
    SCOPED_TRACE(s.name);
    PlayerAt made(player);
    ASSERT_FALSE(s.other.empty());
    ASSERT_NE(player, s.other);
    ASSERT_TRUE(Exists(s.other + L"\\winamp.exe")) << sim::Narrow(s.other);
    ASSERT_NO_FATAL_FAILURE(Install(player));
    const std::wstring entry = EntryFor(plugins);
    ASSERT_TRUE(SetString(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, L"\"" + player + L"\\winamp.exe\""));
    EXPECT_EQ(0, RunAndWait(L"\"" + SetupPath() + L"\" /S /D=" + s.other));
    ASSERT_EQ(1u, CorvaneEntries().size()) << "one entry for the folder";
    EXPECT_EQ(entry, CorvaneEntries()[0].key);
    EXPECT_EQ(plugins, CorvaneEntries()[0].location) << "the entry keeps the spelling it was made with";
    EXPECT_EQ(L"\"" + plugins + L"\\" + UNINSTALLER + L"\"", ReadString(HKEY_LOCAL_MACHINE, entry, L"UninstallString"));
    EXPECT_EQ(0, RunAndWait(L"\"" + s.other + L"\\Plugins\\" + UNINSTALLER + L"\" /S"));
    EXPECT_TRUE(CorvaneEntries().empty()) << "the entry goes through the other spelling";
    EXPECT_EQ(L"<missing>", ReadString(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE)) << "so does the logon entry";
    EXPECT_FALSE(Exists(plugins + L"\\" + PLUGIN_FILE));
    EXPECT_TRUE(WaitUntilGone(plugins + L"\\" + UNINSTALLER, 10000));
    if (!s.canGo) continue;

    // Made through the other spelling, which then goes away.
    ASSERT_NO_FATAL_FAILURE(Install(s.other));
    {
      SpellingGone gone(SpellingsRoot() + L"\\away");
      ASSERT_FALSE(Exists(s.other + L"\\winamp.exe")) << "the other spelling is gone";
      EXPECT_EQ(0, RunAndWait(L"\"" + plugins + L"\\" + UNINSTALLER + L"\" /S"));
      EXPECT_TRUE(CorvaneEntries().empty()) << "the entry goes although its spelling is gone";
      EXPECT_FALSE(Exists(plugins + L"\\" + PLUGIN_FILE));
      EXPECT_TRUE(WaitUntilGone(plugins + L"\\" + UNINSTALLER, 10000));
    }
    ASSERT_NO_FATAL_FAILURE(Install(s.other));
    const std::wstring madeThrough = EntryFor(s.other + L"\\Plugins");
    {
      SpellingGone gone(SpellingsRoot() + L"\\away");
      ASSERT_NO_FATAL_FAILURE(Install(player));
      ASSERT_EQ(1u, CorvaneEntries().size()) << "no second entry beside the one whose spelling is gone";
      EXPECT_EQ(madeThrough, CorvaneEntries()[0].key);
      EXPECT_EQ(plugins, CorvaneEntries()[0].location) << "written again under a spelling that reaches the folder";
      EXPECT_EQ(0, RunAndWait(ReadString(HKEY_LOCAL_MACHINE, madeThrough, L"QuietUninstallString")));
      EXPECT_TRUE(CorvaneEntries().empty());
      EXPECT_TRUE(WaitUntilGone(plugins + L"\\" + UNINSTALLER, 10000));
    }
  }
}

}  // namespace
