// Two copies of the plug-in in one player, as a user who downloaded it twice
// has them (`gen_corvane.dll` beside `gen_corvane (1).dll`), or beside another
// build of it: the player loads and initialises both. The first copy runs as if
// alone; the second answers not-loaded, is freed at once and has done nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/version.h"
#include "player_tap.h"
#include "session.h"
#include "state/settings.h"

using fixture::CodesText;
using fixture::SentCodes;

namespace {

const std::wstring SECOND_NAME = L"gen_corvane (1).dll";
const std::wstring OTHER_BUILD_NAME = L"gen_corvane (other build).dll";
// The same number of characters as the version, so that every text keeps its length.
const char OTHER_VERSION[] = "9.8.7";
static_assert(sizeof OTHER_VERSION == sizeof PLUGIN_VERSION_A, "a version text of the same length");

// The restore the first copy makes: entry 3 at 1:01 of five, the user's volume 200.
const char* const SETTINGS = "[Corvane]\r\noptions=2603\r\ninterval=1\r\ntime_pos=61000\r\ntrack=-1\r\nlength=5\r\n";
const int OWN_ENTRY = 2;
const int USER_VOLUME = 200;

void Replace(std::string& bytes, const std::string& from, const std::string& to) {
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
  }
}
std::string Utf16(const char* text) {
  std::string wide;
  for (const char* c = text; *c; ++c) wide += std::string(1, *c) + '\0';
  return wide;
}

// Another build of the plug-in: the DLL with every text of its version, narrow
// and UTF-16 (the description, the version resource), changed.
std::wstring OtherBuild(const sim::Host& host) {
  const std::wstring path = host.CopyOfPlugin(OTHER_BUILD_NAME);
  std::string bytes = host.ReadFile(path);
  const std::string original = bytes;
  Replace(bytes, PLUGIN_VERSION_A, OTHER_VERSION);
  Replace(bytes, Utf16(PLUGIN_VERSION_A), Utf16(OTHER_VERSION));
  EXPECT_NE(original, bytes) << "the copy differs from the DLL";
  host.WriteFile(path, bytes);
  return path;
}

enum class File { Plain, Second, OtherBuild };
std::wstring PathOf(const sim::Host& host, File file) {
  if (file == File::Plain) return sim::PluginPath();
  return file == File::Second ? host.CopyOfPlugin(SECOND_NAME) : OtherBuild(host);
}

int PagesNamed(const sim::Host& host, const wchar_t* name) {
  int count = 0;
  for (const sim::PrefsTreeItem& item : host.PrefsTreeItems()) count += item.text == name;
  return count;
}

// What the user sees of a run and what it left.
struct RunSeen {
  int volume;
  int entry;
  int timeMs;
  int state;
  int optionsPages;          // "Autoplay Options" items in the Preferences tree
  int timers;
  std::string closeRequests;  // what the player was asked from its close on
  std::vector<std::wstring> saved;
};

// Starts the player with the files in load order (the second only when given),
// lets a tick pass, opens the Preferences, plays on and exits.
RunSeen PlayerRunWith(File first, const File* second) {
  sim::Host host;
  fixture::TimerWatch watch;
  host.WriteFile(host.iniFile, SETTINGS);
  session::FillPlaylist(host, 5);
  host.player.position = OWN_ENTRY;
  host.player.volume = USER_VOLUME;

  const std::wstring firstPath = PathOf(host, first);
  EXPECT_TRUE(host.Load(firstPath));
  EXPECT_EQ(0, host.Init());
  if (second) {
    const std::wstring path = PathOf(host, *second);
    const size_t requests = host.log.size(), calls = host.serviceCalls.size();
    const size_t names = host.registrations.size(), pages = host.prefsPages.size();
    const WNDPROC proc = session::ProcOf(host.mainWindow);
    const std::string file = host.ReadFile(host.iniFile);
    sim::Plugin* plugin = host.LoadPlugin(path);
    EXPECT_NE(nullptr, plugin);
    if (!plugin) return {};
    EXPECT_EQ(1, plugin->Init()) << "answers not loaded";
    EXPECT_EQ(nullptr, GetModuleHandleW(path.c_str())) << "the player freed it at once";
    EXPECT_EQ(requests, host.log.size()) << "the player was asked nothing";
    EXPECT_EQ(calls, host.serviceCalls.size()) << "its services were asked nothing";
    EXPECT_EQ(names, host.registrations.size()) << "no name registered";
    EXPECT_EQ(pages, host.prefsPages.size()) << "no page registered";
    EXPECT_EQ(proc, session::ProcOf(host.mainWindow)) << "no hook";
    EXPECT_EQ(file, host.ReadFile(host.iniFile)) << "nothing written";
  }
  host.Pump();
  const int ticks = watch.Ticks();
  EXPECT_TRUE(host.PumpUntil([&] { return watch.Ticks() > ticks + 1; }, 5000)) << "the periodic save runs";

  RunSeen seen;
  seen.volume = host.player.volume;
  seen.entry = host.player.position;
  seen.timeMs = host.player.timeMs;
  seen.state = host.player.state;
  EXPECT_NE(nullptr, host.OpenPrefs());
  seen.optionsPages = PagesNamed(host, L"Autoplay Options");
  EXPECT_TRUE(host.ClosePrefs());
  seen.timers = int(watch.Ids().size());

  host.player.position = 3;
  host.player.timeMs = 95000;
  host.ClearLog();
  EXPECT_TRUE(host.Exit());
  seen.closeRequests = CodesText(SentCodes(host));
  seen.saved = fixture::SectionLines(host.iniFile, L"Corvane");
  return seen;
}

struct CopiesCase {
  const char* name;
  File first, second;
};
const CopiesCase COPIES[] = {
    {"gen_corvane.dll, then gen_corvane (1).dll", File::Plain, File::Second},
    {"gen_corvane (1).dll, then gen_corvane.dll", File::Second, File::Plain},
    {"gen_corvane.dll, then another build", File::Plain, File::OtherBuild},
    {"another build, then gen_corvane.dll", File::OtherBuild, File::Plain},
};

TEST(SecondCopy, StandsDownAndTheFirstRunsAsIfAlone) {
  const RunSeen alone = PlayerRunWith(File::Plain, nullptr);
  ASSERT_EQ(USER_VOLUME, alone.volume);
  ASSERT_EQ(OWN_ENTRY, alone.entry);
  ASSERT_EQ(61000, alone.timeMs);
  ASSERT_EQ(sim::play_state::PLAYING, alone.state);
  ASSERT_EQ(1, alone.optionsPages);
  ASSERT_EQ(1, alone.timers);
  for (const CopiesCase& c : COPIES) {
    SCOPED_TRACE(c.name);
    const RunSeen both = PlayerRunWith(c.first, &c.second);
    EXPECT_EQ(USER_VOLUME, both.volume) << "the user's volume";
    EXPECT_EQ(alone.entry, both.entry);
    EXPECT_EQ(alone.timeMs, both.timeMs);
    EXPECT_EQ(alone.state, both.state);
    EXPECT_EQ(1, both.optionsPages) << "one page in the tree";
    EXPECT_EQ(1, both.timers) << "one periodic save";
    EXPECT_EQ(alone.closeRequests, both.closeRequests) << "one capture at the close";
    EXPECT_EQ(alone.saved, both.saved);
  }
}

// The copies find each other by a mark on the player's main window whose name
// every version and build keeps. The quit takes it away; at the end of a
// Windows session the window outlives the quit.
TEST(SecondCopy, TheMarkGoesWithTheFirstCopysQuit) {
  const wchar_t* const MARK = L"Corvane.RunningCopy";
  sim::Host host;
  ASSERT_TRUE(session::Start(host));
  host.Pump();
  EXPECT_NE(nullptr, GetPropW(host.mainWindow, MARK));
  ASSERT_TRUE(host.EndSession());
  ASSERT_TRUE(IsWindow(host.mainWindow));
  EXPECT_EQ(nullptr, GetPropW(host.mainWindow, MARK));
}

}  // namespace
