// Another module hooks the player's import over the framework's: the owner's
// teardown cannot give the slot back, so it keeps its module loaded and its
// replacement passes every call straight on. The module stays for the rest of
// the process, so this program holds one test.
#include "modules.h"
#include "slots.h"

using namespace prefs_test;

namespace {
typedef HWND(WINAPI* CreateDialogRoutine)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);
CreateDialogRoutine beneath;  // what the other module's routine replaced
int calls;
HWND WINAPI Theirs(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  ++calls;
  return beneath(instance, name, parent, proc, param);
}
}  // namespace

TEST(Interception, ASlotHookedOverOursKeepsTheOwnerLoadedAndPassingCallsOn) {
  void** slotW = ProgramImportSlot("user32.dll", "CreateDialogParamW");
  ASSERT_NE(nullptr, slotW);
  void* originalW = *slotW;
  Modules m;
  ASSERT_TRUE(m.StartCorvane());
  std::wstring path = sim::PluginPath();
  beneath = reinterpret_cast<CreateDialogRoutine>(*slotW);
  ASSERT_EQ(m.host.module, ModuleOf(*slotW));
  *slotW = reinterpret_cast<void*>(Theirs);

  m.host.QuitAlone();
  EXPECT_EQ(reinterpret_cast<void*>(Theirs), *slotW) << "their routine stays in the slot";
  m.host.Unload();
  EXPECT_NE(nullptr, GetModuleHandleW(path.c_str())) << "still called through their routine";

  // The Preferences dialog now reaches the player's procedure alone.
  HWND prefs = m.host.OpenPrefs();
  ASSERT_NE(nullptr, prefs);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(GetModuleHandleW(nullptr), ModuleOf(reinterpret_cast<void*>(GetWindowLongPtrW(prefs, DWLP_DLGPROC))));
  m.host.ClosePrefs();
  *slotW = originalW;
}
