// The framework in front of the player's dialog creation: the program's own
// imports of CreateDialogParamA and CreateDialogParamW are the player's, patched
// by the module that owns the framework and given back at its teardown.
#include "modules.h"
#include "slots.h"

using namespace prefs_test;

namespace {
void** SlotA() { return ProgramImportSlot("user32.dll", "CreateDialogParamA"); }
void** SlotW() { return ProgramImportSlot("user32.dll", "CreateDialogParamW"); }

INT_PTR CALLBACK OtherProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Read in the form the dialog was made in: the other form gives a converting handle.
LONG_PTR DialogProcOf(HWND dialog) { return GetWindowLongPtrW(dialog, DWLP_DLGPROC); }
LONG_PTR DialogProcOfA(HWND dialog) { return GetWindowLongPtrA(dialog, DWLP_DLGPROC); }

struct SlotCase {
  const char* name;
  bool readOnly;  // as in a player whose import table lies in a read-only section
};
const SlotCase SLOT_KINDS[] = {{"slots as linked (copy-on-write)", false}, {"read-only slots", true}};
}  // namespace

TEST(Interception, TheOwnerPatchesBothSlotsAndGivesThemBack) {
  ASSERT_NE(nullptr, SlotA());
  ASSERT_NE(nullptr, SlotW());
  for (const SlotCase& c : SLOT_KINDS) {
    SCOPED_TRACE(c.name);
    void* originalA = *SlotA();
    void* originalW = *SlotW();
    DWORD oldProtection = 0;
    if (c.readOnly) ASSERT_TRUE(VirtualProtect(SlotW(), sizeof(void*), PAGE_READONLY, &oldProtection));
    DWORD protection = ProtectionOf(SlotW());
    {
      Modules m;
      ASSERT_TRUE(m.StartCorvane());
      EXPECT_EQ(m.host.module, ModuleOf(*SlotA()));
      EXPECT_EQ(m.host.module, ModuleOf(*SlotW()));
      EXPECT_EQ(protection, ProtectionOf(SlotW())) << "the protection is put back after the patch";
      // A user module patches nothing of its own.
      ASSERT_TRUE(m.StartUser());
      EXPECT_EQ(m.host.module, ModuleOf(*SlotW()));

      // Dialog 215 has the framework's hook as its procedure from its first message.
      HWND prefs = m.host.OpenPrefs();
      ASSERT_NE(nullptr, prefs);
      PrefsFramework* table = m.Table();
      EXPECT_EQ(reinterpret_cast<LONG_PTR>(table->dialogHook), DialogProcOf(prefs));
      EXPECT_EQ(GetModuleHandleW(nullptr), ModuleOf(reinterpret_cast<void*>(table->savedDialogProc)))
          << "the player's own procedure is kept";
      int inits = 0;
      for (int i = 0; i < m.user.state->notifyCount; ++i) inits += m.user.state->notifyCalls[i].message == WM_INITDIALOG;
      EXPECT_EQ(USER_PAGE_KINDS, inits) << "the hook saw the dialog's WM_INITDIALOG";

      // The owner's teardown with the dialog still open hands it back first.
      WNDPROC playerProc = table->savedDialogProc;
      m.QuitBoth(Order::CorvaneFirst);
      EXPECT_EQ(reinterpret_cast<LONG_PTR>(playerProc), DialogProcOf(prefs));
      EXPECT_EQ(originalA, *SlotA());
      EXPECT_EQ(originalW, *SlotW());
      EXPECT_EQ(protection, ProtectionOf(SlotW()));
    }
    if (c.readOnly) VirtualProtect(SlotW(), sizeof(void*), oldProtection, &oldProtection);
  }
}

TEST(Interception, OnlyThePlayersPreferencesDialogGetsTheHook) {
  Modules m;
  ASSERT_TRUE(m.StartCorvane());
  ASSERT_TRUE(m.StartUser(false));
  HWND prefs = m.host.OpenPrefs();
  ASSERT_NE(nullptr, prefs);
  PrefsFramework* table = m.Table();
  const LONG_PTR hook = reinterpret_cast<LONG_PTR>(table->dialogHook);
  WNDPROC playerProc = table->savedDialogProc;
  HINSTANCE program = GetModuleHandleW(nullptr);
  HINSTANCE user = m.user.plugin->module;

  // Any other template, through either routine, keeps the caller's procedure.
  HWND otherW = CreateDialogParamW(user, MAKEINTRESOURCEW(211), m.host.mainWindow, OtherProc, 0);
  HWND otherA = CreateDialogParamA(user, MAKEINTRESOURCEA(212), m.host.mainWindow, OtherProc, 0);
  ASSERT_NE(nullptr, otherW);
  ASSERT_NE(nullptr, otherA);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(OtherProc), DialogProcOf(otherW));
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(OtherProc), DialogProcOfA(otherA));
  // A template 215 inside a Preferences dialog is some module's page.
  HWND page215 = CreateDialogParamW(program, MAKEINTRESOURCEW(215), prefs, OtherProc, 0);
  ASSERT_NE(nullptr, page215);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(OtherProc), DialogProcOf(page215));

  // A second Preferences dialog: the hook too, and the first saved procedure
  // stays. (The player's procedure takes it for its dialog now.)
  HWND second = CreateDialogParamA(program, MAKEINTRESOURCEA(215), m.host.mainWindow, OtherProc,
                                   reinterpret_cast<LPARAM>(&m.host));
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(hook, DialogProcOfA(second));
  EXPECT_EQ(playerProc, table->savedDialogProc);
  // Its end leaves the first dialog its procedure.
  DestroyWindow(second);
  EXPECT_EQ(playerProc, table->savedDialogProc);
  EXPECT_TRUE(IsWindow(prefs));
  EXPECT_EQ(hook, DialogProcOf(prefs));
  // The last one's end lets it go.
  DestroyWindow(page215);
  DestroyWindow(prefs);
  EXPECT_EQ(nullptr, table->savedDialogProc);
  DestroyWindow(otherW);
  DestroyWindow(otherA);
  m.host.QuitAlone();
  m.user.plugin->QuitAlone();
}

namespace {
WNDPROC treeProc;
LONG_PTR dialogProcAtTreesEnd;
LRESULT CALLBACK WatchTree(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) dialogProcAtTreesEnd = GetWindowLongPtrW(GetParent(tree), DWLP_DLGPROC);
  return CallWindowProcW(treeProc, tree, message, wParam, lParam);
}
}  // namespace

TEST(Interception, ThePlayersProcedureHasTheDialogBackForItsLastMessages) {
  // The children go after the dialog's WM_DESTROY; their notifications and the
  // dialog's WM_NCDESTROY are the player's own business.
  Modules m;
  ASSERT_TRUE(m.StartCorvane());
  HWND prefs = m.host.OpenPrefs();
  ASSERT_NE(nullptr, prefs);
  PrefsFramework* table = m.Table();
  LONG_PTR playerProc = reinterpret_cast<LONG_PTR>(table->savedDialogProc);
  ASSERT_EQ(reinterpret_cast<LONG_PTR>(table->dialogHook), DialogProcOf(prefs));
  HWND tree = GetDlgItem(prefs, 1173);
  treeProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchTree)));
  dialogProcAtTreesEnd = 0;
  m.host.ClosePrefs();
  EXPECT_EQ(playerProc, dialogProcAtTreesEnd);
  EXPECT_TRUE(m.host.Exit());
}

TEST(Interception, ANarrowPreferencesDialogIsHandedBackInItsOwnForm) {
  struct Case {
    const char* name;
    bool openBeforeTheOwner;  // the framework subclasses it when the page is registered
  } cases[] = {{"made through the patched import", false}, {"open before the framework", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Modules m;
    m.host.options.prefsDialogNarrow = true;
    HWND early = c.openBeforeTheOwner ? m.host.OpenPrefs() : nullptr;
    ASSERT_TRUE(m.StartCorvane());
    HWND prefs = c.openBeforeTheOwner ? early : m.host.OpenPrefs();
    ASSERT_NE(nullptr, prefs);
    EXPECT_FALSE(IsWindowUnicode(prefs) && !c.openBeforeTheOwner) << "a dialog of narrow text";
    PrefsFramework* table = m.Table();
    WNDPROC playerProc = table->savedDialogProc;
    if (!c.openBeforeTheOwner) EXPECT_EQ(reinterpret_cast<LONG_PTR>(table->dialogHook), DialogProcOfA(prefs));

    m.host.QuitAlone();
    m.host.Unload();
    if (!c.openBeforeTheOwner) EXPECT_EQ(reinterpret_cast<LONG_PTR>(playerProc), DialogProcOfA(prefs));
    EXPECT_TRUE(m.host.ClosePrefs()) << "Cancel still reaches the player's procedure";
  }
}
