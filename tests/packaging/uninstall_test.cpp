// The uninstaller, run silently as the programs list runs it: it answers only
// once it knows whether the plug-in went, refuses while a player has the DLL
// loaded, takes the logon entry of its own player with it, and leaves the
// entries of other installations alone.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "release_fixture.h"
#include "test_names.h"

namespace {

using namespace release;

std::wstring QuietCommand(const std::wstring& plugins) {
  return ReadString(HKEY_LOCAL_MACHINE, EntryFor(plugins), L"QuietUninstallString");
}

enum class Running { PlayerWindow, HoldingTheDll };

struct RunningCase {
  const char* name;
  Running running;
};

const RunningCase RUNNING[] = {
    {"a window of the player's class", Running::PlayerWindow},
    {"a player under another window class, holding the DLL", Running::HoldingTheDll},
};

void PrintTo(const RunningCase& c, std::ostream* out) { *out << c.name; }

class WhileThePlayerRuns : public testing::TestWithParam<RunningCase> {};

TEST_P(WhileThePlayerRuns, TheUninstallerRefusesAndKeepsEverything) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  const std::wstring plugins = player + L"\\Plugins";
  ASSERT_NO_FATAL_FAILURE(Install(player));
  const std::wstring entry = EntryFor(plugins);
  const std::wstring quiet = QuietCommand(plugins);
  const Tree installed = Snapshot(scratch.root());
  {
    std::unique_ptr<PlayerWindow> window;
    DllHolder holder;
    if (GetParam().running == Running::PlayerWindow) window.reset(new PlayerWindow);
    else ASSERT_TRUE(holder.Start(plugins + L"\\" + PLUGIN_FILE));
    EXPECT_EQ(2, RunAndWait(quiet));
    // Nothing may go later either.
    Sleep(500);
    const Tree after = Snapshot(scratch.root());
    EXPECT_TRUE(installed == after) << Differences(installed, after);
    EXPECT_EQ(entry, EntryFor(plugins)) << "the programs-list entry stays while the DLL does";
    if (GetParam().running == Running::HoldingTheDll) EXPECT_TRUE(holder.Finish());
  }
  // Once the player is gone, the same command removes it.
  EXPECT_EQ(0, RunAndWait(quiet));
  EXPECT_FALSE(Exists(plugins + L"\\" + PLUGIN_FILE));
  EXPECT_TRUE(EntryFor(plugins).empty());
  EXPECT_TRUE(WaitUntilGone(plugins + L"\\" + UNINSTALLER, 10000));
}

INSTANTIATE_TEST_SUITE_P(Cases, WhileThePlayerRuns, testing::ValuesIn(RUNNING),
                         test_names::ByName<RunningCase>);

// The plain /S the README gives and the programs list's command are one command,
// and its answer comes after the work, not before.
TEST(Uninstaller, TheSilentUninstallAnswersWhenTheWorkIsDone) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  const std::wstring plugins = player + L"\\Plugins";
  ASSERT_NO_FATAL_FAILURE(Install(player));
  EXPECT_EQ(L"\"" + plugins + L"\\" + UNINSTALLER + L"\" /S", QuietCommand(plugins));
  ASSERT_EQ(0, RunAndWait(L"\"" + plugins + L"\\" + UNINSTALLER + L"\" /S"));
  EXPECT_FALSE(Exists(plugins + L"\\" + PLUGIN_FILE)) << "the DLL was still there when the uninstaller answered";
  EXPECT_TRUE(EntryFor(plugins).empty()) << "the entry was still there when the uninstaller answered";
  // Its own file can only go once it has ended.
  EXPECT_TRUE(WaitUntilGone(plugins + L"\\" + UNINSTALLER, 10000));
}

// Corvane's logon entry starts the player it was written by; the uninstaller of
// that player's plug-in takes it, and no other value of the Run key.
TEST(Uninstaller, TheLogonEntryOfItsOwnPlayerGoes) {
  struct LogonCase {
    const char* name;
    bool ownPlayer;
  };
  const LogonCase CASES[] = {{"the entry starts this player", true}, {"the entry starts another player", false}};
  for (const LogonCase& c : CASES) {
    SCOPED_TRACE(c.name);
    RegistryGuard registry;
    Scratch scratch;
    const std::wstring player = scratch.MakePlayer(L"Winamp");
    const std::wstring other = scratch.MakePlayer(L"Winamp2");
    ASSERT_NO_FATAL_FAILURE(Install(player));
    // As the plug-in writes it: the player's executable, quoted, and its window class.
    const std::wstring logon = L"\"" + (c.ownPlayer ? player : other) + L"\\winamp.exe\" /class=\"Winamp v1.x\"";
    ASSERT_TRUE(SetString(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, logon));
    ASSERT_TRUE(SetString(HKEY_CURRENT_USER, RUN_KEY, L"another program", L"C:\\another.exe"));
    EXPECT_EQ(0, RunAndWait(QuietCommand(player + L"\\Plugins")));
    EXPECT_EQ(c.ownPlayer ? L"<missing>" : logon, ReadString(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE));
    EXPECT_EQ(L"C:\\another.exe", ReadString(HKEY_CURRENT_USER, RUN_KEY, L"another program"));
    EXPECT_TRUE(WaitUntilGone(player + L"\\Plugins\\" + UNINSTALLER, 10000));
  }
}

// One programs-list entry per player folder: installing into a second folder adds
// one, installing into the first again keeps its own, and removing one leaves the
// other.
TEST(Uninstaller, EachInstallationHasItsOwnEntry) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring first = scratch.MakePlayer(L"First");
  const std::wstring second = scratch.MakePlayer(L"Second");
  ASSERT_NO_FATAL_FAILURE(Install(first));
  const std::wstring firstEntry = EntryFor(first + L"\\Plugins");
  ASSERT_NO_FATAL_FAILURE(Install(second));
  const std::wstring secondEntry = EntryFor(second + L"\\Plugins");
  ASSERT_NO_FATAL_FAILURE(Install(first));
  EXPECT_EQ(2u, CorvaneEntries().size());
  EXPECT_FALSE(firstEntry.empty());
  EXPECT_FALSE(secondEntry.empty());
  EXPECT_EQ(firstEntry, EntryFor(first + L"\\Plugins")) << "a second install into one folder keeps its entry";
  EXPECT_NE(firstEntry, secondEntry);
  EXPECT_NE(ReadString(HKEY_LOCAL_MACHINE, firstEntry, L"DisplayName"),
            ReadString(HKEY_LOCAL_MACHINE, secondEntry, L"DisplayName"))
      << "the programs list tells them apart";

  EXPECT_EQ(0, RunAndWait(QuietCommand(second + L"\\Plugins")));
  EXPECT_TRUE(EntryFor(second + L"\\Plugins").empty());
  EXPECT_EQ(firstEntry, EntryFor(first + L"\\Plugins"));
  EXPECT_TRUE(Exists(first + L"\\Plugins\\" + PLUGIN_FILE));
  EXPECT_TRUE(WaitUntilGone(second + L"\\Plugins\\" + UNINSTALLER, 10000));
}

// What the programs list shows beside the name: the icon, and the size of what
// was installed, both files.
TEST(Uninstaller, TheEntryShowsAnIconAndTheInstalledSize) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  const std::wstring plugins = player + L"\\Plugins";
  ASSERT_NO_FATAL_FAILURE(Install(player));
  const std::wstring entry = EntryFor(plugins);
  const std::wstring icon = ReadString(HKEY_LOCAL_MACHINE, entry, L"DisplayIcon");
  EXPECT_EQ(L"\"" + plugins + L"\\" + UNINSTALLER + L"\",0", icon);
  EXPECT_NE(nullptr, ExtractIconW(GetModuleHandleW(nullptr), (plugins + L"\\" + UNINSTALLER).c_str(), 0));
  const size_t bytes = ReadAll(plugins + L"\\" + PLUGIN_FILE).size() + ReadAll(plugins + L"\\" + UNINSTALLER).size();
  EXPECT_EQ(DWORD((bytes + 1023) / 1024), ReadNumber(HKEY_LOCAL_MACHINE, entry, L"EstimatedSize"));
}

// Run where nothing of Corvane is installed (a copy left in a folder without the
// plug-in, its entry or its player's logon entry), it removes nothing and says
// so: 3, not the 0 of a removal. Another installation's entry and logon entry stay.
TEST(Uninstaller, WhereNothingIsInstalledItSaysSoAndRemovesNothing) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  const std::wstring other = scratch.MakePlayer(L"Other");
  ASSERT_NO_FATAL_FAILURE(Install(other));
  const std::wstring logon = L"\"" + other + L"\\winamp.exe\"";
  ASSERT_TRUE(SetString(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, logon));
  const std::wstring uninstaller = player + L"\\Plugins\\" + UNINSTALLER;
  ASSERT_TRUE(WriteAll(uninstaller, ReadAll(BuiltUninstallerPath())));
  const Tree before = Snapshot(scratch.root());
  EXPECT_EQ(3, RunAndWait(L"\"" + uninstaller + L"\" /S"));
  Sleep(500);
  const Tree after = Snapshot(scratch.root());
  EXPECT_TRUE(before == after) << Differences(before, after);
  EXPECT_FALSE(EntryFor(other + L"\\Plugins").empty());
  EXPECT_EQ(logon, ReadString(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE));
}

// The uninstaller's own file can only go once its process has ended; when even
// then another program holds it, it goes at the next start of Windows.
TEST(Uninstaller, ItsOwnFileHeldOpenGoesAtTheNextStartOfWindows) {
  RegistryGuard registry;
  PendingDeletesGuard pending;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  const std::wstring plugins = player + L"\\Plugins";
  ASSERT_NO_FATAL_FAILURE(Install(player));
  const std::wstring uninstaller = plugins + L"\\" + UNINSTALLER;
  // Read by another program that lets nobody delete it.
  HANDLE held = CreateFileW(uninstaller.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_EQ(0, RunAndWait(QuietCommand(plugins)));
  EXPECT_FALSE(Exists(plugins + L"\\" + PLUGIN_FILE));
  bool pendingDelete = false;
  for (DWORD waited = 0; !pendingDelete && waited < 20000; waited += 100) {
    Sleep(100);
    std::wstring names = PendingDeletes();
    CharUpperW(&names[0]);
    std::wstring wanted = uninstaller;
    CharUpperW(&wanted[0]);
    pendingDelete = names.find(wanted + L"|") != std::wstring::npos;
  }
  CloseHandle(held);
  EXPECT_TRUE(pendingDelete) << sim::Narrow(PendingDeletes());
  EXPECT_TRUE(Exists(uninstaller)) << "held, it stays until then";
}

}  // namespace
