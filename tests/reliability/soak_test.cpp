// A long run of the real DLL in one player: timer ticks, tab switches and
// openings of the Preferences dialog, with the process's heap blocks, windows
// and timers counted before and after. Nothing may grow. (The process's USER
// and GDI object counts are printed too, but Wine's GetGuiResources answers 0.)
// The suite runs a tenth of the counts; CORVANE_SOAK_SCALE=10 runs 10,000 ticks,
// 1,000 tab switches and 200 openings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules.h"
#include "session.h"
#include "state/settings.h"

namespace {

struct Counts {
  size_t heapBlocks;
  DWORD userObjects;
  DWORD gdiObjects;
  int windows;
};

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  EnumChildWindows(window, CountWindow, count);
  return TRUE;
}

Counts Take() {
  Counts c;
  c.heapBlocks = prefs_test::BusyHeapBlocks().size();
  c.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  c.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  c.windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountTopLevel, reinterpret_cast<LPARAM>(&c.windows));
  return c;
}

std::string Describe(const Counts& c) {
  return std::to_string(c.heapBlocks) + " heap blocks, " + std::to_string(c.userObjects) + " USER objects, " +
         std::to_string(c.gdiObjects) + " GDI objects, " + std::to_string(c.windows) + " windows";
}

int Scale() {
  const char* setting = std::getenv("CORVANE_SOAK_SCALE");
  int scale = setting ? std::atoi(setting) : 0;
  return scale > 0 ? scale : 1;
}

// The timer messages this thread's loop takes off its queue: the first real
// tick gives the plug-in's routine, and the soak's further ticks are that same
// message again, so that ten thousand of them do not take ten thousand seconds.
MSG firstTick;
int timerMessages;
std::vector<UINT_PTR> timerIds;
LRESULT CALLBACK TickHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_TIMER && !msg->hwnd) {
    if (!timerMessages++) firstTick = *msg;
    if (std::find(timerIds.begin(), timerIds.end(), msg->wParam) == timerIds.end()) timerIds.push_back(msg->wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Tick(sim::Host& host) {
  PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, firstTick.wParam, firstTick.lParam);
  host.Pump();
}

void SelectTab(HWND tabs, int tab) {
  SendMessageW(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
  NMHDR header = {tabs, UINT_PTR(GetDlgCtrlID(tabs)), UINT(TCN_SELCHANGE)};
  SendMessageW(GetParent(tabs), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

TEST(Soak, TicksTabSwitchesAndPreferencesLeaveNothingBehind) {
  const int scale = Scale();
  const int openings = 20 * scale, switchesPerOpening = 5, ticksPerOpening = 50;
  sim::Host host;
  session::FillPlaylist(host, 5);
  host.WriteFile(host.iniFile, "[Winamp]\r\nvolume=200\r\n[Corvane]\r\noptions=11\r\ninterval=1\r\nsave_sel=1\r\n");
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, TickHook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(session::Start(host));
  ASSERT_TRUE(host.PumpUntil([] { return timerMessages > 0; }, 3000)) << "no first tick";
  ASSERT_NE(0, firstTick.lParam) << "a window-less timer names its routine";

  // One of each first: the first dialogs and the first save load what stays
  // loaded for the process (common controls, the profile cache).
  auto cycle = [&](int ticks) {
    host.Config();
    HWND tabs = host.pageDialog ? FindWindowExW(host.pageDialog, nullptr, WC_TABCONTROLW, nullptr) : nullptr;
    ASSERT_NE(nullptr, tabs);
    for (int s = 0; s < switchesPerOpening; ++s) SelectTab(tabs, (s + 1) % 2);
    for (int t = 0; t < ticks; ++t) Tick(host);
    ASSERT_TRUE(host.ClosePrefs());
    host.Pump();
  };
  cycle(1);
  const Counts before = Take();
  const int saves = host.CountRequests(sim::code::SAVE_PLAYLIST);
  int switches = 0, ticks = 0;
  for (int i = 0; i < openings && !HasFatalFailure(); ++i) {
    cycle(ticksPerOpening);
    switches += switchesPerOpening;
    ticks += ticksPerOpening;
  }
  const Counts after = Take();
  std::printf("%d ticks, %d tab switches, %d openings\nbefore: %s\nafter:  %s\n", ticks, switches, openings,
              Describe(before).c_str(), Describe(after).c_str());
  EXPECT_GE(host.CountRequests(sim::code::SAVE_PLAYLIST) - saves, ticks) << "every tick reached the plug-in's routine";
  EXPECT_LE(after.heapBlocks, before.heapBlocks);
  if (before.userObjects || before.gdiObjects) {
    EXPECT_LE(after.userObjects, before.userObjects);
    EXPECT_LE(after.gdiObjects, before.gdiObjects);
  }
  EXPECT_LE(after.windows, before.windows);
  EXPECT_EQ(1u, timerIds.size()) << "one timer for the whole run";

  host.Exit();
  for (UINT_PTR id : timerIds) EXPECT_FALSE(KillTimer(nullptr, id)) << "the quit left the timer running";
  host.Unload();
  UnhookWindowsHookEx(hook);
}

}  // namespace
