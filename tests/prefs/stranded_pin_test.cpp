// A Preferences dialog the framework subclassed, and another module over it: the
// owner's teardown cannot hand the dialog back, so it keeps its module loaded
// and its hook passes the other module's calls on to the procedure it saved.
// The module stays for the rest of the process, so this program holds one test.
#include "modules.h"

using namespace prefs_test;

namespace {
WNDPROC beneath;  // what the other module's procedure replaced
int calls;
LRESULT CALLBACK Theirs(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++calls;
  return CallWindowProcW(beneath, window, message, wParam, lParam);
}
}  // namespace

TEST(Stranded, ADialogSubclassedOverTheHookKeepsTheOwnerLoadedAndClosing) {
  Modules m;
  HWND prefs = m.host.OpenPrefs();
  ASSERT_NE(nullptr, prefs);
  // Registered while the dialog is open: the framework subclasses it.
  ASSERT_TRUE(m.StartCorvane());
  PrefsFramework* table = m.Table();
  ASSERT_EQ(table->dialogHook, session::ProcOf(prefs));
  beneath = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(prefs, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Theirs)));

  std::wstring path = sim::PluginPath();
  m.host.QuitAlone();
  EXPECT_EQ(Theirs, session::ProcOf(prefs)) << "their procedure stays";
  m.host.Unload();
  EXPECT_NE(nullptr, GetModuleHandleW(path.c_str())) << "still called through their procedure";

  calls = 0;
  EXPECT_TRUE(m.host.ClosePrefs()) << "Cancel reaches the player's procedure through theirs and the hook";
  EXPECT_LT(0, calls);
}
