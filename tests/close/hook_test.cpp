// The close path of the hook, driven in-process: the open options page is
// destroyed before the player's procedure sees the close, once, and a page
// handle that no longer names a window is passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/host_codes.h"
#include "plugin/descriptor.h"
#include "simhost.h"
#include "startup/hook.h"
#include "state/run.h"
#include "state/settings.h"
#include "state/test_seams.h"

namespace {

std::vector<std::string> events;
WNDPROC playerProc;

const char* NameOf(UINT message, LPARAM lParam) {
  if (message == WM_CLOSE) return "close";
  if (message == WM_ENDSESSION) return "end session";
  if (message == WM_USER && lParam == HC_RESTART) return "restart";
  return nullptr;
}

// Below the hook, in the player's place: records the close-type messages and
// answers them itself so that the window stays for the next one.
LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const char* name = NameOf(message, lParam)) {
    events.push_back(std::string("player: ") + name);
    return 0;
  }
  return CallWindowProcW(playerProc, window, message, wParam, lParam);
}

// Stands for the options tab: it takes its controls into the options as it goes.
LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    events.push_back("page destroyed");
    Settings().OptionFlags |= OPT_RESHUFFLE;
    SetOpenOptionsPage(nullptr);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreatePage(HWND owner) {
  sim::RegisterWindowClass(L"TestOptionsPage", PageProc);
  return CreateWindowExW(0, L"TestOptionsPage", L"", WS_POPUP, 0, 0, 10, 10, owner, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

class ClosePath : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Attach(reinterpret_cast<sim::GeneralPurposeRecord*>(Descriptor()), GetModuleHandleW(nullptr)));
    Settings().OptionFlags = OPT_AUTOPLAY;
    playerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecorderProc)));
    InstallMainWindowHook();
    events.clear();
  }
  void TearDown() override {
    RemoveMainWindowHook();
    EXPECT_EQ(RecorderProc, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC)));
    SetOpenOptionsPage(nullptr);
  }
  sim::Host host;
};

struct CloseMessage {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool ends;  // the run ends: false when Windows is not ending after all
};

const CloseMessage CLOSE_MESSAGES[] = {
    {"close", WM_CLOSE, 0, 0, true},
    {"end session", WM_ENDSESSION, 1, 0, true},
    {"end session", WM_ENDSESSION, 0, LPARAM(ENDSESSION_LOGOFF), false},
    {"restart", WM_USER, 0, HC_RESTART, true},
};

TEST_F(ClosePath, DestroysTheOpenPageBeforeThePlayerSeesTheMessage) {
  for (const CloseMessage& first : CLOSE_MESSAGES) {
    SCOPED_TRACE(first.name);
    events.clear();
    HWND page = CreatePage(host.mainWindow);
    SetOpenOptionsPage(page);
    Settings().OptionFlags = OPT_AUTOPLAY;
    host.SendToMain(first.message, first.wParam, first.lParam);
    if (!first.ends) {
      // Nothing ends: the page stays open with the user's choices in it.
      EXPECT_TRUE(IsWindow(page));
      EXPECT_EQ(page, OpenOptionsPage());
      EXPECT_EQ(OPT_AUTOPLAY, Settings().OptionFlags);
      EXPECT_EQ(std::vector<std::string>{"player: end session"}, events);
      events.clear();
      host.SendToMain(WM_CLOSE, 0, 0);
      EXPECT_FALSE(IsWindow(page)) << "the close that follows still finds it";
      continue;
    }
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(nullptr, OpenOptionsPage());
    EXPECT_EQ(OPT_AUTOPLAY | OPT_RESHUFFLE, Settings().OptionFlags);
    std::vector<std::string> want = {"page destroyed", std::string("player: ") + first.name};
    EXPECT_EQ(want, events);

    // Any later close-type message finds no page and is only passed on.
    events.clear();
    for (const CloseMessage& later : CLOSE_MESSAGES) host.SendToMain(later.message, later.wParam, later.lParam);
    std::vector<std::string> passed = {"player: close", "player: end session", "player: end session",
                                       "player: restart"};
    EXPECT_EQ(passed, events);
  }
}

TEST_F(ClosePath, PassesOverAPageThatIsGone) {
  HWND page = CreatePage(host.mainWindow);
  // Destroyed behind the hook's back: the page did not clear its handle.
  SetOpenOptionsPage(page);
  SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
  DestroyWindow(page);
  ASSERT_FALSE(IsWindow(page));
  events.clear();
  host.SendToMain(WM_CLOSE, 0, 0);
  EXPECT_EQ(std::vector<std::string>{"player: close"}, events) << "the close goes on to the player";
}

}  // namespace
