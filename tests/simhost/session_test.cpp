// How the simulated player ends a session with the real plug-in loaded, in the
// player's own order: what its main window receives, what it does itself, when
// the quits come and with which windows left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"
#include "simhost.h"
#include "user_plugin.h"

using namespace sim;

namespace {

// Beneath the plug-in's hook, in front of the player's procedure: the messages
// of a session's end as the player's own procedure receives them.
WNDPROC playerProc;
std::vector<std::string> received;
bool vetoQuit;

LRESULT CALLBACK Watcher(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: received.push_back("WM_CLOSE"); break;
    case WM_DESTROY: received.push_back("WM_DESTROY"); break;
    case WM_QUERYENDSESSION: received.push_back("WM_QUERYENDSESSION"); break;
    case WM_ENDSESSION: received.push_back(wParam ? "WM_ENDSESSION(TRUE)" : "WM_ENDSESSION(FALSE)"); break;
    case WM_USER:
      if (lParam == code::HOOK_OK_TO_QUIT) {
        received.push_back("ok to quit?");
        if (vetoQuit) return 0;
      }
      if (lParam == code::RESTART_PLAYER || lParam == code::RESTART_SAFE_MODE) received.push_back("restart");
      break;
  }
  return CallWindowProcW(playerProc, window, message, wParam, lParam);
}

void WatchMainWindow(Host& host) {
  received.clear();
  vetoQuit = false;
  playerProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watcher)));
}

enum class Ending { Exit, Restart, SafeModeRestart, EndSession };
struct EndingCase {
  const char* name;
  Ending ending;
  std::vector<std::string> received;
  std::vector<std::string> done;  // the player's own steps
  bool windowsGone;
};
const EndingCase ENDINGS[] = {
    {"exit", Ending::Exit, {"WM_CLOSE", "ok to quit?", "WM_DESTROY"},
     {"close asked", "asked ok to quit: yes", "playback stopped", "main window destroyed: configuration written",
      "playlist window destroyed", "message loop ended", "quit gen_corvane.dll, main window gone"},
     true},
    {"restart", Ending::Restart, {"restart", "ok to quit?", "WM_DESTROY"},
     {"restart asked", "asked ok to quit: yes", "playback stopped", "main window destroyed: configuration written",
      "playlist window destroyed", "message loop ended", "quit gen_corvane.dll, main window gone"},
     true},
    {"restart in safe mode", Ending::SafeModeRestart, {"restart", "ok to quit?", "WM_DESTROY"},
     {"restart in safe mode asked", "asked ok to quit: yes", "playback stopped",
      "main window destroyed: configuration written", "playlist window destroyed", "message loop ended",
      "quit gen_corvane.dll, main window gone"},
     true},
    {"end of a Windows session", Ending::EndSession, {"WM_QUERYENDSESSION", "ok to quit?", "WM_ENDSESSION(TRUE)"},
     {"asked ok to quit: yes", "session ending", "playback stopped", "configuration and playlist written",
      "quit gen_corvane.dll, main window alive"},
     false},
};

bool End(Host& host, Ending ending) {
  switch (ending) {
    case Ending::Exit: return host.Exit();
    case Ending::Restart: return host.Restart(code::RESTART_PLAYER);
    case Ending::SafeModeRestart: return host.Restart(code::RESTART_SAFE_MODE);
    case Ending::EndSession: return host.EndSession();
  }
  return false;
}

TEST(SessionEnd, InThePlayersOrder) {
  for (const EndingCase& c : ENDINGS) {
    SCOPED_TRACE(c.name);
    Host host;
    session::FillPlaylist(host, 3);
    WatchMainWindow(host);
    ASSERT_TRUE(session::Start(host));
    host.Pump();
    host.player.state = sim::play_state::PLAYING;
    host.player.listChanged = true;
    host.sessionEvents.clear();
    ASSERT_TRUE(End(host, c.ending));
    EXPECT_EQ(c.received, received);
    EXPECT_EQ(c.done, host.sessionEvents);
    EXPECT_EQ(!c.windowsGone, IsWindow(host.mainWindow) != FALSE);
    EXPECT_EQ(!c.windowsGone, IsWindow(host.playlistWindow) != FALSE);
    EXPECT_FALSE(host.Running());
    EXPECT_NE(nullptr, host.module) << "no FreeLibrary at quit";
    EXPECT_EQ(sim::play_state::STOPPED, host.player.state) << "playback stopped";
    EXPECT_EQ(1, host.player.playlistFileWrites) << "the changed list written before the quits";
  }
}

// A 0 answer to the quit question keeps the player up: no destroy, no quit, and
// Windows is told the session may not end.
TEST(SessionEnd, AVetoKeepsThePlayerUp) {
  Host host;
  WatchMainWindow(host);
  ASSERT_TRUE(session::Start(host));
  host.Pump();
  vetoQuit = true;
  EXPECT_FALSE(host.Exit());
  EXPECT_FALSE(host.Restart());
  EXPECT_FALSE(host.EndSession());
  EXPECT_EQ((std::vector<std::string>{"WM_CLOSE", "ok to quit?", "restart", "ok to quit?", "WM_QUERYENDSESSION",
                                      "ok to quit?"}),
            received);
  EXPECT_TRUE(IsWindow(host.mainWindow));
  EXPECT_TRUE(host.Running());
  EXPECT_NE(session::ClassProcOf(host.mainWindow), session::ProcOf(host.mainWindow)) << "no quit: the hook stays";
  vetoQuit = false;
  EXPECT_TRUE(host.Exit());
}

// Two plug-ins: the quits come in reverse order of loading. (A second copy of
// the plug-in itself would stand down at its init.)
TEST(SessionEnd, QuitsInReverseOrderOfLoading) {
  Host host;
  WatchMainWindow(host);
  ASSERT_TRUE(session::Start(host));
  Plugin* second = host.LoadPlugin(BesideProgram(USER_PLUGIN_FILE));
  ASSERT_NE(nullptr, second);
  ASSERT_EQ(0, second->Init());
  host.Pump();
  host.sessionEvents.clear();
  ASSERT_TRUE(host.EndSession());
  EXPECT_EQ((std::vector<std::string>{"asked ok to quit: yes", "session ending", "playback stopped",
                                      "configuration and playlist written",
                                      "quit prefs_user_plugin.dll, main window alive",
                                      "quit gen_corvane.dll, main window alive"}),
            host.sessionEvents);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(Watcher), session::ProcOf(host.mainWindow));
}

}  // namespace
