// Localised strings and dialogs through the player's language service, driven
// directly with the plug-in's code and resources linked into this program.
#include <gtest/gtest.h>

#include "base/host_codes.h"
#include "base/module.h"
#include "host/identity.h"
#include "host/lang.h"
#include "host/services.h"
#include "host/test_seams.h"
#include "plugin/descriptor.h"
#include "resources/resource.h"
#include "simhost.h"

using namespace corvane;

using namespace sim;

namespace {

// A dialog procedure takes no context of its own, so what it saw goes into these two variables.
// They outlive a test, so each test that reads them resets them before it creates a dialog.
LPARAM seenInitParam;
HWND seenDialog;

// FALSE for every message, WM_INITDIALOG included, leaves the default handling to the dialog
// manager.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    seenDialog = dialog;
    seenInitParam = lParam;
  }
  return FALSE;
}

UINT_PTR Word(const void* value) { return reinterpret_cast<UINT_PTR>(value); }

class Lang : public testing::Test {
 protected:
  // The list of calls is emptied last, so the counts and indices in a test begin with its own
  // first call and not with those of the start-up.
  void SetUp() override {
    ASSERT_TRUE(host.Attach(reinterpret_cast<GeneralPurposeRecord*>(Descriptor()), GetModuleHandleW(nullptr)));
    SetServiceManager(static_cast<ServiceObject*>(sim::ServiceManagerObject()));
    SetPluginInstance(GetModuleHandleW(nullptr));
    StartLanguageSupport();
    host.serviceCalls.clear();
  }
  // The service manager is set outside the fixture and would otherwise stay set after this test's
  // host is gone.
  void TearDown() override { SetServiceManager(nullptr); }

  Host host;
  // With the plug-in linked into this program, its own module and the language module are the same
  // handle, which is why the expected arguments begin with it twice.
  const UINT_PTR module = Word(GetModuleHandleW(nullptr));
};

}  // namespace

TEST_F(Lang, StringsWithAndWithoutBuffer) {
  EXPECT_STREQ(L"Autoplay Options", LangStringW(IDS_TAB_AUTOPLAY));
  wchar_t buffer[8];
  // The size counts the terminator: 8 leaves room for the seven characters "Autopla". The result
  // is the caller's buffer itself.
  const wchar_t* cut = LangStringW(IDS_TAB_AUTOPLAY, buffer, 8);
  EXPECT_EQ(buffer, cut);
  EXPECT_STREQ(L"Autopla", buffer);
  EXPECT_STREQ("Corvane v%s", LangStringA(IDS_DESCRIPTION));
  EXPECT_EQ(nullptr, LangStringW(999));

  ASSERT_EQ(4u, host.serviceCalls.size());
  // Each row holds the two modules, the string's number, the buffer and its size, the last two 0
  // when the caller gives no buffer. The unknown number 999 is asked for like the others.
  const std::vector<UINT_PTR> expected[] = {
      {module, module, IDS_TAB_AUTOPLAY, 0, 0},
      {module, module, IDS_TAB_AUTOPLAY, Word(buffer), 8},
      {module, module, IDS_DESCRIPTION, 0, 0},
      {module, module, 999, 0, 0},
  };
  const int codes[] = {LANG_STRING_W, LANG_STRING_W, LANG_STRING_A, LANG_STRING_W};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(codes[i], host.serviceCalls[i].code) << i;
    EXPECT_EQ(expected[i], host.serviceCalls[i].args) << i;
  }
}

TEST_F(Lang, UnhandledStringCodesGiveNull) {
  host.options.misbehave.unhandledServiceCodes = {LANG_STRING_A, LANG_STRING_W};
  wchar_t buffer[8] = L"kept";
  EXPECT_EQ(nullptr, LangStringW(IDS_TAB_EXTRA));
  // Even with a buffer given, an unhandled code yields null and not the buffer.
  EXPECT_EQ(nullptr, LangStringW(IDS_TAB_EXTRA, buffer, 8));
  EXPECT_EQ(nullptr, LangStringA(IDS_DESCRIPTION));
  EXPECT_EQ(3u, host.serviceCalls.size());
}

TEST_F(Lang, LocalisedDialogComesFromTheLanguageService) {
  seenDialog = nullptr;
  seenInitParam = 0;
  // The instance argument is ignored: the service names the modules.
  HWND dialog = CreateLocalisedDialog(reinterpret_cast<HINSTANCE>(0x1234), MAKEINTRESOURCEW(IDD_TAB_AUTOPLAY),
                                      host.mainWindow, RecordingDialogProc, 0x5A5A);
  // The checks below need a real window, so a failed creation ends the test here.
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(dialog, seenDialog);
  EXPECT_EQ(0x5A5A, seenInitParam);
  EXPECT_EQ(host.mainWindow, GetParent(dialog));
  EXPECT_NE(nullptr, GetDlgItem(dialog, IDC_AUTOPLAY));
  ASSERT_EQ(1u, host.serviceCalls.size());
  const ServiceCall& call = host.serviceCalls[0];
  EXPECT_EQ(ServiceKind::Language, call.object);
  EXPECT_EQ(LANG_CREATE_DIALOG_W, call.code);
  EXPECT_EQ((std::vector<UINT_PTR>{module, module, IDD_TAB_AUTOPLAY, Word(host.mainWindow),
                                   Word(reinterpret_cast<void*>(RecordingDialogProc)), 0x5A5A}),
            call.args);
  DestroyWindow(dialog);
}

TEST_F(Lang, UnhandledDialogCodeGivesNull) {
  host.options.misbehave.unhandledServiceCodes = {LANG_CREATE_DIALOG_W};
  seenDialog = nullptr;
  EXPECT_EQ(nullptr, CreateLocalisedDialog(nullptr, MAKEINTRESOURCEW(IDD_TAB_EXTRA), host.mainWindow,
                                           RecordingDialogProc, 0));
  // The procedure never ran, so no dialog was created by another way when the service declined.
  EXPECT_EQ(nullptr, seenDialog);
  ASSERT_EQ(1u, host.serviceCalls.size());
  EXPECT_FALSE(host.serviceCalls[0].handled);
}

TEST_F(Lang, UnhandledLanguageStartLeavesNoLanguageModule) {
  host.options.misbehave.unhandledServiceCodes = {LANG_START};
  // SetUp has already started the support once. This second start, declined, must replace the
  // module found then with null, and a third one finds it again.
  StartLanguageSupport();
  EXPECT_EQ(nullptr, LangInstance());
  host.options.misbehave.unhandledServiceCodes.clear();
  StartLanguageSupport();
  EXPECT_EQ(GetModuleHandleW(nullptr), LangInstance());
}

TEST_F(Lang, QueryServiceWithoutManagerAsksNothing) {
  // A made-up address that is only compared, never followed.
  auto* fallback = reinterpret_cast<ServiceObject*>(0x4321);
  SetServiceManager(nullptr);
  EXPECT_EQ(fallback, QueryService(LangServiceGuid, fallback));
  EXPECT_TRUE(host.serviceCalls.empty());

  SetServiceManager(static_cast<ServiceObject*>(sim::ServiceManagerObject()));
  EXPECT_EQ(LangService(), QueryService(LangServiceGuid, fallback));
  // The fallback stands in only for a missing manager. Once there is one, an unknown service or an
  // unhandled request gives null.
  EXPECT_EQ(nullptr, QueryService(PluginLangGuid, fallback));  // not a service the player has
  host.options.misbehave.unhandledServiceCodes = {SVC_GET_INTERFACE};
  EXPECT_EQ(nullptr, QueryService(LangServiceGuid, fallback));
}
