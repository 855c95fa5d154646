// The installer and the uninstaller as a user meets them: their pages driven by
// clicks under Wine. The folder page says why it refuses a folder; a player
// started while it is shown is caught there, with a reason, and the user stays
// on the page; cancelling answers 1. The uninstaller's page says what goes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/version.h"
#include "release_fixture.h"

namespace {

using namespace release;

const DWORD WAIT_MS = 15000;
// The controls of NSIS's folder page and of its frame.
const int FOLDER_TEXT = 1006;
const int FOLDER_FIELD = 1019;
const int BACK_BUTTON = 3;

template <typename Test>
bool WaitFor(Test test) {
  for (DWORD waited = 0; !test(); waited += 50) {
    if (waited >= WAIT_MS) return false;
    Sleep(50);
  }
  return true;
}

// Read through the window's own process, as another process's control holds it.
std::wstring TextOf(HWND window) {
  wchar_t text[2048] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
  return text;
}

BOOL CALLBACK AppendText(HWND child, LPARAM texts) {
  *reinterpret_cast<std::wstring*>(texts) += TextOf(child) + L"\n";
  return TRUE;
}

std::wstring AllTextOf(HWND window) {
  std::wstring texts = TextOf(window) + L"\n";
  EnumChildWindows(window, AppendText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

bool Holds(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// A setup program with pages, run as the user runs it. Clicks are posted, so
// that a message box a click opens does not hold the test.
class Wizard {
 public:
  ~Wizard() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
    CloseHandle(process_);
  }

  // Starts the program with its pages.
  bool Start(const std::wstring& program, const std::wstring& arguments = L"") {
    return Run(L"\"" + program + L"\"" + arguments) &&
           WaitFor([&] { return (frame_ = TopWindow(nullptr)) != nullptr && Page() != nullptr; });
  }
  // Starts a command line that shows a message box first; frame() is the box.
  bool StartToBox(const std::wstring& commandLine, bool withoutAdminRights) {
    return Run(commandLine, withoutAdminRights) && WaitFor([&] { return (frame_ = TopWindow(nullptr)) != nullptr; });
  }

  HWND frame() const { return frame_; }
  // The page shown inside the frame.
  HWND Page() const { return FindWindowExW(frame_, nullptr, L"#32770", nullptr); }
  HWND Control(int id) const { return GetDlgItem(Page(), id); }
  bool Enabled(int button) const { return IsWindowEnabled(GetDlgItem(frame_, button)) != FALSE; }

  void Click(int button) {
    PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(frame_, button)));
  }
  // Clicks the frame's button and waits for the next page.
  bool Next() {
    HWND page = Page();
    Click(IDOK);
    return WaitFor([&] { return Page() != nullptr && Page() != page; });
  }
  // A message box of the program, once it is shown.
  HWND WaitForBox() {
    HWND box = nullptr;
    WaitFor([&] { return (box = TopWindow(frame_)) != nullptr; });
    return box;
  }
  // Answers a message box as its button would.
  bool Answer(HWND box, int button) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    return WaitFor([&] { return !IsWindow(box); });
  }
  int WaitForExit() {
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(process_, WAIT_MS) == WAIT_OBJECT_0) GetExitCodeProcess(process_, &code);
    return int(code);
  }
  bool Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

 private:
  struct Search {
    DWORD process;
    HWND except;
    HWND found;
  };
  static BOOL CALLBACK Visit(HWND window, LPARAM data) {
    Search* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == search->process && window != search->except && IsWindowVisible(window) &&
        lstrcmpW(name, L"#32770") == 0) {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }
  bool Run(const std::wstring& commandLine, bool withoutAdminRights = false) {
    process_ = release::Start(commandLine, withoutAdminRights);
    return process_ != nullptr;
  }
  // A visible dialog window of the program other than `except`.
  HWND TopWindow(HWND except) const {
    Search search{GetProcessId(process_), except, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HANDLE process_ = nullptr;
  HWND frame_ = nullptr;
};

TEST(Pages, TheFolderPageSaysWhyAndAPlayerStartedThereIsCaughtThere) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  const std::wstring stale = scratch.root() + L"\\Winamp, removed since";
  ASSERT_TRUE(RecordPlayerFolder(stale));
  const Tree before = Snapshot(scratch.root());

  Wizard setup;
  ASSERT_TRUE(setup.Start(SetupPath()));
  ASSERT_TRUE(setup.Next()) << "the licence";
  ASSERT_TRUE(setup.Next()) << "the folder page";
  ASSERT_NE(nullptr, setup.Control(FOLDER_FIELD));
  EXPECT_TRUE(Holds(AllTextOf(setup.frame()), L"Choose Winamp's folder")) << sim::Narrow(AllTextOf(setup.frame()));
  EXPECT_TRUE(Holds(AllTextOf(setup.frame()), L"the folder of winamp.exe, not its Plugins folder"));
  EXPECT_EQ(stale, TextOf(setup.Control(FOLDER_FIELD)));
  EXPECT_TRUE(WaitFor([&] { return Holds(TextOf(setup.Control(FOLDER_TEXT)), L"does not hold Winamp"); }))
      << sim::Narrow(TextOf(setup.Control(FOLDER_TEXT)));
  EXPECT_FALSE(setup.Enabled(IDOK));

  SendMessageW(setup.Control(FOLDER_FIELD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(player.c_str()));
  EXPECT_TRUE(WaitFor([&] { return setup.Enabled(IDOK); }));
  EXPECT_FALSE(Holds(TextOf(setup.Control(FOLDER_TEXT)), L"does not hold"));

  {
    PlayerWindow running;
    setup.Click(IDOK);
    HWND box = setup.WaitForBox();
    ASSERT_NE(nullptr, box) << "Install went ahead with the player running";
    EXPECT_TRUE(Holds(AllTextOf(box), L"Winamp is running")) << sim::Narrow(AllTextOf(box));
    ASSERT_TRUE(setup.Answer(box, IDCANCEL));
    EXPECT_NE(nullptr, setup.Control(FOLDER_FIELD)) << "the folder page is still shown";
    EXPECT_TRUE(setup.Enabled(BACK_BUTTON));
  }
  const Tree after = Snapshot(scratch.root());
  EXPECT_TRUE(before == after) << Differences(before, after);

  setup.Click(IDCANCEL);
  HWND box = setup.WaitForBox();
  ASSERT_NE(nullptr, box) << "the question whether to quit";
  ASSERT_TRUE(setup.Answer(box, IDYES));
  EXPECT_EQ(1, setup.WaitForExit()) << "cancelled";
  EXPECT_TRUE(CorvaneEntries().empty());
}

// Install is greyed on the folder page for every folder it cannot take, and the
// page says why each time, also right after a folder it could take.
TEST(Pages, EveryGreyedInstallSaysWhyOnThePage) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  ASSERT_TRUE(RecordPlayerFolder(player));
  std::wstring forward = player;
  for (wchar_t& c : forward) {
    if (c == L'\\') c = L'/';
  }
  struct FolderCase {
    std::wstring folder;
    const wchar_t* says;
  };
  const FolderCase CASES[] = {
      {L"c:/program files/winamp", L"forward slash"},
      {forward, L"forward slash"},
      {L"Winamp", L"not a whole folder"},
      {L"\\Winamp", L"not a whole folder"},
      {L"", L"names no folder"},
      {L"\"" + player + L"\"", L"quotation marks"},
      {player + L"|", L"no folder name can hold"},
      {player + L"\\..\\Winamp", L"goes through"},
      {scratch.root() + L"\\nothing here", L"does not hold Winamp"},
      {player + L"\\winamp.exe", L"does not hold Winamp"},
      {L"C:\\", L"does not hold Winamp"},
  };
  Wizard setup;
  ASSERT_TRUE(setup.Start(SetupPath()));
  ASSERT_TRUE(setup.Next()) << "the licence";
  ASSERT_TRUE(setup.Next()) << "the folder page";
  ASSERT_TRUE(WaitFor([&] { return setup.Enabled(IDOK); })) << "the recorded player's folder";
  const std::wstring taken = TextOf(setup.Control(FOLDER_TEXT));
  for (const FolderCase& c : CASES) {
    SCOPED_TRACE(sim::Narrow(c.folder));
    SendMessageW(setup.Control(FOLDER_FIELD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.folder.c_str()));
    EXPECT_TRUE(WaitFor([&] { return !setup.Enabled(IDOK); })) << "Install greyed";
    EXPECT_TRUE(WaitFor([&] { return Holds(TextOf(setup.Control(FOLDER_TEXT)), c.says); }))
        << sim::Narrow(TextOf(setup.Control(FOLDER_TEXT)));
    // The player's folder again: Install back, and the reason gone.
    SendMessageW(setup.Control(FOLDER_FIELD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(player.c_str()));
    EXPECT_TRUE(WaitFor([&] { return setup.Enabled(IDOK); }));
    EXPECT_EQ(taken, TextOf(setup.Control(FOLDER_TEXT)));
  }
  setup.Click(IDCANCEL);
  HWND box = setup.WaitForBox();
  ASSERT_NE(nullptr, box) << "the question whether to quit";
  ASSERT_TRUE(setup.Answer(box, IDYES));
  EXPECT_EQ(1, setup.WaitForExit()) << "cancelled";
  EXPECT_TRUE(CorvaneEntries().empty());
}

TEST(Pages, TheUninstallerSaysWhatGoesAndCancellingKeepsIt) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  ASSERT_NO_FATAL_FAILURE(Install(player));
  ASSERT_TRUE(SetString(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, L"\"" + player + L"\\winamp.exe\""));
  const std::wstring plugins = player + L"\\Plugins";
  const Tree installed = Snapshot(scratch.root());

  Wizard uninstall;
  ASSERT_TRUE(uninstall.Start(plugins + L"\\" + UNINSTALLER));
  std::wstring page;
  EXPECT_TRUE(WaitFor([&] { return Holds(page = AllTextOf(uninstall.Page()), L"Nothing else"); }));
  const std::wstring list = L"This removes Corvane from " + plugins +
                            L":\r\n- the plug-in gen_corvane.dll\r\n- its entry in the list of installed programs\r\n"
                            L"- the logon entry corvane_winamp, which starts this folder's player when you log on\r\n"
                            L"- this uninstaller\r\n\r\nNothing else: the other plug-ins in that folder stay";
  EXPECT_TRUE(Holds(page, list.c_str())) << sim::Narrow(page);
  // What stays that names the user's files: the kept positions of long files.
  EXPECT_TRUE(Holds(page, L"corvane_positions.txt")) << sim::Narrow(page);
  EXPECT_TRUE(Holds(page, L"beside the player's winamp.ini")) << sim::Narrow(page);
  EXPECT_TRUE(Holds(page, L"full paths")) << sim::Narrow(page);
  EXPECT_TRUE(Holds(page, L"you may delete it")) << sim::Narrow(page);

  uninstall.Click(IDCANCEL);
  HWND box = uninstall.WaitForBox();
  ASSERT_NE(nullptr, box) << "the question whether to quit";
  ASSERT_TRUE(uninstall.Answer(box, IDYES));
  EXPECT_EQ(1, uninstall.WaitForExit()) << "cancelled";
  const Tree after = Snapshot(scratch.root());
  EXPECT_TRUE(installed == after) << Differences(installed, after);
  EXPECT_FALSE(EntryFor(plugins).empty());
}

// Through the pages to the end: the finish page says where the options are.
TEST(Pages, TheFinishPageSaysWhereTheOptionsAre) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  ASSERT_TRUE(RecordPlayerFolder(player));
  Wizard setup;
  ASSERT_TRUE(setup.Start(SetupPath()));
  ASSERT_TRUE(setup.Next()) << "the licence";
  ASSERT_TRUE(setup.Next()) << "the folder page";
  ASSERT_TRUE(setup.Next()) << "the copying";
  ASSERT_TRUE(WaitFor([&] { return Holds(AllTextOf(setup.Page()), L"Autoplay Options"); }))
      << sim::Narrow(AllTextOf(setup.Page()));
  const std::wstring page = AllTextOf(setup.Page());
  EXPECT_TRUE(Holds(page, L"\"Autoplay Options\" under \"General Preferences\"")) << sim::Narrow(page);
  EXPECT_TRUE(Holds(page, (player + L"\\Plugins").c_str())) << sim::Narrow(page);
  setup.Click(IDOK);
  EXPECT_EQ(0, setup.WaitForExit());
  EXPECT_TRUE(Exists(player + L"\\Plugins\\" + PLUGIN_FILE));
}

// Run with its pages, a refusal says why in a box before anything happens, and
// answers as the silent run does.
TEST(Pages, ARefusalSaysWhy) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  const std::wstring empty = scratch.MakePlayer(L"Empty");
  const std::wstring leftOver = empty + L"\\Plugins\\" + UNINSTALLER;
  ASSERT_TRUE(WriteAll(leftOver, ReadAll(BuiltUninstallerPath())));
  struct RefusalCase {
    std::wstring commandLine;
    bool withoutAdminRights;
    std::vector<std::wstring> says;
    int code;
    std::wstring saysNot;
  };
  const RefusalCase CASES[] = {
      {L"\"" + SetupPath() + L"\" /D=\"" + player + L"\"", false, {L"has quotation marks"}, 2},
      {L"\"" + SetupPath() + L"\" /D=Winamp", false, {L"is not a whole folder"}, 2},
      // The way without the rights: the zip, by hand.
      {L"\"" + SetupPath() + L"\" /D=" + player, true,
       {L"needs administrator rights", L"corvane-" PLUGIN_VERSION_W L".zip", L"by hand"}, 2},
      {L"\"" + leftOver + L"\"", false, {L"Corvane is not installed in " + empty + L"\\Plugins"}, 3},
      // The uninstaller's own reason, not the installer's.
      {L"\"" + leftOver + L"\"", true, {L"The uninstaller needs administrator rights", L"removes"}, 2,
       L"It writes its entry"},
  };
  const Tree before = Snapshot(scratch.root());
  for (const RefusalCase& c : CASES) {
    SCOPED_TRACE(sim::Narrow(c.commandLine));
    Wizard run;
    ASSERT_TRUE(run.StartToBox(c.commandLine, c.withoutAdminRights));
    const std::wstring text = AllTextOf(run.frame());
    for (const std::wstring& says : c.says) EXPECT_TRUE(Holds(text, says.c_str())) << sim::Narrow(text);
    if (!c.saysNot.empty()) EXPECT_FALSE(Holds(text, c.saysNot.c_str())) << sim::Narrow(text);
    EXPECT_TRUE(Holds(text, L"Nothing was")) << sim::Narrow(text);
    ASSERT_TRUE(run.Answer(run.frame(), IDOK));
    EXPECT_EQ(c.code, run.WaitForExit());
  }
  const Tree after = Snapshot(scratch.root());
  EXPECT_TRUE(before == after) << Differences(before, after);
  EXPECT_TRUE(CorvaneEntries().empty());
}

// /S counts only in capitals, as NSIS takes it: with /s both programs show their
// pages, and cancelling there changes nothing.
TEST(Pages, ALowerCaseSIsNoSwitch) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  ASSERT_NO_FATAL_FAILURE(Install(player));
  const Tree installed = Snapshot(scratch.root());
  const std::wstring programs[] = {SetupPath(), player + L"\\Plugins\\" + UNINSTALLER};
  for (const std::wstring& program : programs) {
    SCOPED_TRACE(sim::Narrow(program));
    Wizard run;
    ASSERT_TRUE(run.Start(program, L" /s")) << "no pages";
    run.Click(IDCANCEL);
    HWND box = run.WaitForBox();
    ASSERT_NE(nullptr, box) << "the question whether to quit";
    ASSERT_TRUE(run.Answer(box, IDYES));
    EXPECT_EQ(1, run.WaitForExit()) << "cancelled";
  }
  const Tree after = Snapshot(scratch.root());
  EXPECT_TRUE(installed == after) << Differences(installed, after);
  EXPECT_FALSE(EntryFor(player + L"\\Plugins").empty());
}

// The uninstaller's own file goes once the uninstaller has ended, however long
// its user leaves its last page open: longer than the half minute a fixed wait
// gave it.
TEST(Pages, TheUninstallerGoesHoweverLongItsLastPageStays) {
  RegistryGuard registry;
  Scratch scratch;
  const std::wstring player = scratch.MakePlayer(L"Winamp");
  ASSERT_NO_FATAL_FAILURE(Install(player));
  const std::wstring uninstaller = player + L"\\Plugins\\" + UNINSTALLER;
  Wizard uninstall;
  ASSERT_TRUE(uninstall.Start(uninstaller));
  ASSERT_TRUE(uninstall.Next()) << "the removal";
  ASSERT_TRUE(WaitFor([&] { return Holds(AllTextOf(uninstall.frame()), L"was removed from"); }))
      << sim::Narrow(AllTextOf(uninstall.frame()));
  EXPECT_FALSE(Exists(player + L"\\Plugins\\" + PLUGIN_FILE));
  Sleep(35000);
  EXPECT_TRUE(uninstall.Running());
  EXPECT_TRUE(Exists(uninstaller)) << "it cannot go while it runs";
  uninstall.Click(IDOK);
  EXPECT_EQ(0, uninstall.WaitForExit());
  EXPECT_TRUE(WaitUntilGone(uninstaller, 10000));
}

}  // namespace
