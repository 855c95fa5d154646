// Quit while another component's procedure sits over the hook: the hook stays in
// that component's chain, so the module must outlive the player's FreeLibrary.
// Its own program: once kept loaded, the module stays for the whole process.
#include <gtest/gtest.h>

#include "log_match.h"
#include "session.h"
#include "state/settings.h"

using namespace expect;
using namespace session;

namespace {

WNDPROC belowOther;
int otherCalls;

// Another plug-in's subclass, installed after ours and never removed.
LRESULT CALLBACK OtherComponentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++otherCalls;
  return CallWindowProcW(belowOther, window, message, wParam, lParam);
}

TEST(QuitUnderAnotherProcedure, LeavesTheChainAndKeepsTheModuleLoaded) {
  sim::Host host;
  FillPlaylist(host, 5);
  WriteSaved(host, {OPT_FORCE_FIRST_TRACK, 0, 3, 5});
  ASSERT_TRUE(Start(host));
  host.Pump();
  belowOther = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OtherComponentProc)));
  ASSERT_NE(ClassProcOf(host.mainWindow), belowOther);  // the hook

  // The end of a Windows session: the quit with the window alive.
  ASSERT_TRUE(host.EndSession());
  EXPECT_EQ(OtherComponentProc, ProcOf(host.mainWindow));
  host.Unload();
  EXPECT_NE(nullptr, GetModuleHandleW(L"gen_corvane.dll"));

  // The chain still runs through the hook, which still works.
  host.ClearLog();
  otherCalls = 0;
  EXPECT_EQ(LRESULT(host.options.version), host.SendToMain(WM_USER, 0, GET_VERSION));
  host.player.shuffle = true;
  host.player.position = 3;
  EXPECT_EQ(0, host.SendToMain(WM_COMMAND, START_OF_LIST, 0));
  EXPECT_TRUE(LogMatches(host, {S(GET_VERSION), SC(START_OF_LIST), S(GET_SHUFFLE), S(SET_LIST_POSITION, 0), SC(PLAY)}));
  EXPECT_EQ(0, host.player.position);
  for (UINT message : {UINT(WM_NULL), UINT(WM_MOUSEMOVE), UINT(WM_APP)}) host.SendToMain(message, 0, 0);
  host.Pump();
  EXPECT_LT(5, otherCalls);
  // The close goes through the kept module and the window goes.
  host.SendToMain(WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(host.mainWindow));
}

}  // namespace
