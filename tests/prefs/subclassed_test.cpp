// A Preferences dialog that another module subclassed over the framework's hook
// and that the user closes while the owner runs: the hook cannot hand the dialog
// back at its WM_DESTROY, so it goes on passing the last messages to the
// player's procedure, WM_NCDESTROY included, through the other module's.
#include "modules.h"

using namespace prefs_test;

namespace {
// Stands for the player's procedure the hook saved: counts what reaches it and
// passes everything on to the procedure it replaced there.
WNDPROC playersOwn;
int ncDestroys, destroys;
LRESULT CALLBACK PlayersProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) ++ncDestroys;
  if (message == WM_DESTROY) ++destroys;
  return CallWindowProcW(playersOwn, window, message, wParam, lParam);
}

// The other module's procedure over the hook, in the word the hook stands in.
LONG_PTR beneath;
int theirCalls;
LRESULT CALLBACK TheirWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++theirCalls;
  return CallWindowProcW(reinterpret_cast<WNDPROC>(beneath), window, message, wParam, lParam);
}
INT_PTR CALLBACK TheirDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++theirCalls;
  return CallWindowProcW(reinterpret_cast<WNDPROC>(beneath), window, message, wParam, lParam);
}
}  // namespace

TEST(SubclassedOverTheHook, ThePlayersProcedureStillGetsTheLastMessages) {
  struct Case {
    const char* name;
    bool openBeforeTheOwner;  // the framework subclasses it (its window procedure) when the page is registered
    bool theirsOver;          // another module's procedure over the hook
  } cases[] = {
      {"made through the patched import, theirs over the hook", false, true},
      {"open before the framework, theirs over the hook", true, true},
      {"made through the patched import, handed back", false, false},
      {"open before the framework, handed back", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Modules m;
    HWND early = c.openBeforeTheOwner ? m.host.OpenPrefs() : nullptr;
    ASSERT_TRUE(m.StartCorvane());
    HWND prefs = c.openBeforeTheOwner ? early : m.host.OpenPrefs();
    ASSERT_NE(nullptr, prefs);
    PrefsFramework* table = m.Table();
    ASSERT_NE(nullptr, table->savedDialogProc);
    const int word = c.openBeforeTheOwner ? GWLP_WNDPROC : DWLP_DLGPROC;
    ASSERT_EQ(reinterpret_cast<LONG_PTR>(table->dialogHook), GetWindowLongPtrW(prefs, word));
    playersOwn = table->savedDialogProc;
    table->savedDialogProc = PlayersProcedure;
    ncDestroys = destroys = theirCalls = 0;
    if (c.theirsOver) {
      LONG_PTR theirs = c.openBeforeTheOwner ? reinterpret_cast<LONG_PTR>(TheirWindowProcedure)
                                             : reinterpret_cast<LONG_PTR>(TheirDialogProcedure);
      beneath = SetWindowLongPtrW(prefs, word, theirs);
    }

    EXPECT_TRUE(m.host.ClosePrefs()) << "Cancel reaches the player's procedure";
    EXPECT_FALSE(IsWindow(prefs));
    EXPECT_EQ(1, destroys);
    EXPECT_EQ(1, ncDestroys) << "WM_NCDESTROY reaches the player's procedure once";
    if (c.theirsOver) EXPECT_LT(0, theirCalls);

    // The owner goes on: the next dialog is the framework's again, its page there.
    HWND next = m.host.OpenPrefs();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(1u, m.host.prefsPages.size());
    EXPECT_TRUE(m.host.ShowPrefsPage(0));
    EXPECT_TRUE(m.host.ClosePrefs());
    EXPECT_EQ(1, ncDestroys) << "the next dialog's messages go to the procedure saved for it";
    EXPECT_TRUE(m.host.Exit());
  }
}
