// Initialisation, its early stops, the localised description and the uninstall
// question of the real DLL, loaded fresh into a simulated player for every case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_tap.h"
#include "session.h"
#include "simhost.h"

using namespace sim;
using fixture::CodesText;

namespace {

// Compared whole with the text of the box, so the tab before the first line break counts as part
// of it.
const wchar_t* const TOO_OLD_TEXT =
    L"This plug-in requires Winamp v5.5 and up for it to work.\t\n"
    L"Please upgrade your Winamp client to be able to use this.";
const wchar_t* const UNINSTALL_QUESTION = L"Do you also want to remove the saved settings for this plug-in?";
// The text the descriptor holds before initialisation. The version is also spelled out in the wide
// captions and in the description cases below, so a new version number has to be changed in all of
// them.
const char* const BUILTIN_DESCRIPTION = "Corvane v2.7.0";

// {30AED4E5-EF10-4277-8D49-27AB5570E891} and {75854C46-1F1A-4FAE-B3FA-EEA6B253490E}
const GUID LANG_SERVICE_ID = {0x30AED4E5, 0xEF10, 0x4277, {0x8D, 0x49, 0x27, 0xAB, 0x55, 0x70, 0xE8, 0x91}};
// The first identifier is expected in the request that finds the language service, this one in the
// request that starts language support; the order test below checks both.
const GUID PLUGIN_LANG_ID = {0x75854C46, 0x1F1A, 0x4FAE, {0xB3, 0xFA, 0xEE, 0xA6, 0xB2, 0x53, 0x49, 0x0E}};

// The codes of the WM_USER requests in the log, in order.
std::vector<int> RequestCodes(const Host& host) {
  // The code of a request travels in lParam. Other messages in the log are skipped, so tests can
  // compare the exact sequence of requests without the rest of the traffic.
  std::vector<int> codes;
  for (const Request& r : host.log) {
    if (r.message == WM_USER) codes.push_back(int(r.lParam));
  }
  return codes;
}

// Ends a case according to what Init answered: only a plug-in that answered 0 is taken through the
// player's exit. Unload runs in both cases, also after a failed init, when the host has already
// let go of the module.
void Finish(Host& host, int initResult) {
  host.Pump();
  if (initResult == 0) host.Exit();
  host.Unload();
}

// The [Winamp] section is there to show that removing the plug-in's settings leaves its neighbours
// in the file alone.
const std::string SETTINGS_TEXT = "[Winamp]\r\nskin=Base\r\n[Corvane]\r\noptions=2603\r\ninterval=0\r\n";

}  // namespace

// --- The version gate -------------------------------------------------------------

struct GateCase {
  DWORD version;
  int result;
  bool refused;  // the box is shown and nothing else is asked
};
// 0x504F and 0x5050 lie on either side of the limit. Read as a signed 32-bit number, 0x80000000
// would be negative and so below 0x5050; that it is accepted shows the unsigned comparison.
const GateCase gateCases[] = {
    {0x504F, 1, true},
    {0x5050, 0, false},
    {0, 1, true},
    {0x80000000, 0, false},  // compared unsigned
};

TEST(VersionGate, RefusesHostsOlderThanFivePointFive) {
  for (const GateCase& c : gateCases) {
    SCOPED_TRACE(testing::Message() << "host version 0x" << std::hex << c.version);
    HostOptions options;
    options.version = c.version;
    Host host(options);
    ASSERT_TRUE(session::Load(host));
    int result = host.Init();
    EXPECT_EQ(c.result, result);
    if (c.refused) {
      // The whole list is compared, so a refused host has been asked for its version and nothing
      // more. The service manager is not reached, which is why the caption below is the built-in
      // one.
      EXPECT_EQ(CodesText({code::GET_VERSION}), CodesText(RequestCodes(host)));
      EXPECT_TRUE(host.serviceCalls.empty());
      ASSERT_EQ(1u, host.boxes.size());
      EXPECT_EQ(host.mainWindow, host.boxes[0].owner);
      EXPECT_EQ(L"Corvane v2.7.0", host.boxes[0].caption);
      EXPECT_EQ(TOO_OLD_TEXT, host.boxes[0].text);
      EXPECT_EQ(UINT(MB_OK | MB_ICONINFORMATION), host.boxes[0].style);
      EXPECT_EQ(nullptr, host.module) << "the player frees a plug-in whose init failed at once";
    } else {
      EXPECT_TRUE(host.boxes.empty());
      std::vector<int> codes = RequestCodes(host);
      // Has to stop the test when there are fewer than three codes, because the range taken below
      // ends at begin() + 3.
      ASSERT_GE(codes.size(), 3u);
      // Only the start of the sequence is fixed here; later requests may follow without failing
      // the case.
      EXPECT_EQ(CodesText({code::GET_VERSION, code::GET_SERVICE_MANAGER, code::REGISTER_NAME}),
                CodesText(std::vector<int>(codes.begin(), codes.begin() + 3)));
    }
    Finish(host, result);
  }
}

// --- The service manager ----------------------------------------------------------

TEST(ServiceManager, AnswerZeroOrOneStopsInitialisation) {
  // Both answers count as having no service manager. The version passes the gate, so the log must
  // end with the request that got the answer.
  for (INT_PTR answer : {INT_PTR(0), INT_PTR(1)}) {
    SCOPED_TRACE(testing::Message() << "get service manager answers " << answer);
    HostOptions options;
    options.misbehave.overrideServiceManager = true;
    options.misbehave.serviceManagerAnswer = answer;
    Host host(options);
    ASSERT_TRUE(session::Load(host));
    EXPECT_EQ(1, host.Init());
    // Messages still queued are handled before the log is read, so a late request would show up in
    // the comparison too.
    host.Pump();
    EXPECT_EQ(CodesText({code::GET_VERSION, code::GET_SERVICE_MANAGER}), CodesText(RequestCodes(host)));
    EXPECT_TRUE(host.serviceCalls.empty());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(nullptr, host.module) << "the player frees a plug-in whose init failed at once";
    Finish(host, 1);
  }
}

TEST(ServiceManager, InitialisationAsksTheServicesInOrder) {
  Host host;
  ASSERT_TRUE(session::Load(host));
  int result = host.Init();
  EXPECT_EQ(0, result);
  // Read after Init, while the module is still loaded: its address is one of the expected
  // arguments. After a failed init it would be null.
  const UINT_PTR module = reinterpret_cast<UINT_PTR>(host.module);
  // The language service gives the plug-in's own module as the localised one.
  struct Expected {
    ServiceKind object;
    int code;
    // Compared as a whole vector, so the number of arguments is checked along with their values.
    std::vector<UINT_PTR> args;
    // An all-zero GUID() stands in the rows of calls that are expected to carry no identifier.
    GUID guid;
  } expected[] = {
      {ServiceKind::Manager, service::FIND_SERVICE, {0}, LANG_SERVICE_ID},
      {ServiceKind::Factory, service::GET_INTERFACE, {1}, GUID()},
      {ServiceKind::Language, service::START_LANGUAGE_SUPPORT, {module, 0}, PLUGIN_LANG_ID},
      {ServiceKind::Language, service::NARROW_STRING, {module, module, 34, 0, 0}, GUID()},
  };
  // Guards the indexing in the loop. Calls after the fourth are allowed and not looked at.
  ASSERT_GE(host.serviceCalls.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "call " << i << ": " << DescribeServiceCall(host.serviceCalls[i]));
    const ServiceCall& call = host.serviceCalls[i];
    EXPECT_EQ(expected[i].object, call.object);
    EXPECT_EQ(expected[i].code, call.code);
    EXPECT_EQ(expected[i].args, call.args);
    EXPECT_TRUE(IsEqualGUID(expected[i].guid, call.guid));
    EXPECT_TRUE(call.handled);
  }
  // "corvane" is registered as UTF-16 text.
  EXPECT_EQ(1u, host.registeredNames.count("corvane"));
  Finish(host, result);
}

// --- Without a language service ---------------------------------------------------

struct NoLanguageCase {
  const char* what;
  // Service codes the simulated host leaves unhandled. Each case breaks the chain to the language
  // service at a different step: finding its factory, or getting the interface from it.
  std::set<int> unhandled;
};

TEST(LanguageService, MissingServiceLeavesBuiltInTexts) {
  const NoLanguageCase cases[] = {
      {"service manager does not know the language service", {50}},
      {"factory gives no interface", {300}},
  };
  for (const NoLanguageCase& c : cases) {
    SCOPED_TRACE(c.what);
    HostOptions options;
    options.misbehave.unhandledServiceCodes = c.unhandled;
    Host host(options);
    ASSERT_TRUE(session::Load(host));
    // Kept to compare the pointer as well as the text: an equal pointer shows the descriptor was
    // not redirected, and the equal text shows the built-in string was not overwritten in place.
    const char* before = host.descriptor->description;
    int result = host.Init();
    // Initialisation goes on: the name is registered and the settings file chosen.
    EXPECT_EQ(0, result);
    EXPECT_EQ(1u, host.registeredNames.count("corvane"));
    EXPECT_EQ(1, host.CountRequests(sim::code::GET_INI_FOLDER));
    EXPECT_EQ(before, host.descriptor->description);
    EXPECT_STREQ(BUILTIN_DESCRIPTION, host.descriptor->description);
    for (const ServiceCall& call : host.serviceCalls) EXPECT_NE(ServiceKind::Language, call.object);

    // No keeps the settings; the question is asked only to see its caption and text. The caption
    // has a built-in form to fall back on, while the question comes out empty.
    host.boxAnswer = IDNO;
    EXPECT_EQ(0, host.Uninstall(host.mainWindow));
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(L"Corvane v2.7.0", host.boxes[0].caption);
    EXPECT_EQ(L"", host.boxes[0].text);
    Finish(host, result);
  }
}

// Here the language service is found, unlike in the test above, but its start goes unanswered. The
// plug-in still asks it for strings, with 0 where the localised module would be.
TEST(LanguageService, UnhandledLanguageStartGivesNoLanguageModule) {
  HostOptions options;
  options.misbehave.unhandledServiceCodes = {service::START_LANGUAGE_SUPPORT};
  Host host(options);
  ASSERT_TRUE(session::Load(host));
  int result = host.Init();
  EXPECT_EQ(0, result);
  // Every string request then names no localised module and the plug-in's own.
  ASSERT_EQ(1, host.CountLanguageCalls(service::NARROW_STRING, 34));
  // The count asserted above makes sure this loop meets a string request; without one it would
  // check nothing and pass.
  for (const ServiceCall& call : host.serviceCalls) {
    if (call.code != service::NARROW_STRING) continue;
    EXPECT_EQ(0u, call.args[0]);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(host.module), call.args[1]);
  }
  EXPECT_STREQ(BUILTIN_DESCRIPTION, host.descriptor->description);
  Finish(host, result);
}

// --- The localised description and the message-box caption ---------------------

struct DescriptionCase {
  const char* what;
  // Maps a string number to the text of a language pack. Left empty, the plug-in's own string
  // table answers.
  std::map<int, std::wstring> pack;
  std::set<int> unhandled;
  std::string description;  // descriptor field 2 after initialisation
  // Checked by pointer, because the text alone can't tell: in the first case the localised
  // description reads the same as the built-in one.
  bool localised;           // field 2 points away from the built-in text
  // The caption is wide text and is requested apart from the narrow description, so the two can
  // differ, as they do in length for the overlong template.
  std::wstring caption;     // BoxTitle, seen on the uninstall question
};

TEST(Description, LocalisedFromStringThirtyFour) {
  // 300 letters exceed both buffers: the description is cut to 259 characters and the caption to
  // 255. The %s behind them is lost, so no version appears. In the hostile template the first %s
  // becomes 2.7.0, the other three vanish, and %n, %x and %p stay as plain text, which shows the
  // template is not handed to a printf-style formatter.
  const std::wstring longTemplate = std::wstring(300, L'A') + L"%s";
  const DescriptionCase cases[] = {
      {"the plug-in's own string table", {}, {}, "Corvane v2.7.0", true, L"Corvane v2.7.0"},
      {"a language pack", {{34, L"Corvane Fassung %s"}}, {}, "Corvane Fassung 2.7.0", true,
       L"Corvane Fassung 2.7.0"},
      {"a hostile template", {{34, L"%n%x%s%s%s%s%p"}}, {}, "%n%x2.7.0%p", true, L"%n%x2.7.0%p"},
      {"no placeholder", {{34, L"Corvane"}}, {}, "Corvane", true, L"Corvane"},
      {"a template longer than the buffers", {{34, longTemplate}}, {}, std::string(259, 'A'), true,
       std::wstring(255, L'A')},
      {"no narrow text (\"narrow string\" not handled)", {}, {service::NARROW_STRING}, "Corvane v2.7.0", false,
       L"Corvane v2.7.0"},
  };
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    HostOptions options;
    options.languagePack = c.pack;
    options.misbehave.unhandledServiceCodes = c.unhandled;
    Host host(options);
    ASSERT_TRUE(session::Load(host));
    const char* builtIn = host.descriptor->description;
    EXPECT_STREQ(BUILTIN_DESCRIPTION, builtIn);
    int result = host.Init();
    EXPECT_EQ(0, result);
    EXPECT_EQ(c.description, host.descriptor->description);
    EXPECT_EQ(c.localised, host.descriptor->description != builtIn);

    // The uninstall question is the way to see the caption from outside; answering No keeps it
    // free of side effects.
    host.boxAnswer = IDNO;
    EXPECT_EQ(0, host.Uninstall(host.playlistWindow));
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(c.caption, host.boxes[0].caption);
    Finish(host, result);
  }
}

// The string request is made and counted here, so the built-in description stays because of the
// answer, not because the request was skipped.
TEST(Description, NullNarrowTextFromTheLanguagePackKeepsBuiltIn) {
  HostOptions options;
  options.languagePackOnly = true;  // the pack has no string 34
  Host host(options);
  ASSERT_TRUE(session::Load(host));
  const char* builtIn = host.descriptor->description;
  int result = host.Init();
  EXPECT_EQ(0, result);
  EXPECT_EQ(1, host.CountLanguageCalls(service::NARROW_STRING, 34));
  EXPECT_EQ(builtIn, host.descriptor->description);
  EXPECT_STREQ(BUILTIN_DESCRIPTION, host.descriptor->description);
  Finish(host, result);
}

// --- Host version and INI paths ---------------------------------------------------

struct IniCase {
  DWORD version;
  // When this file exists, the plug-in uses it and has no need of the player's own INI file, so
  // the second path request is missing from the expected list.
  bool privateFile;            // corvane.ini exists in the INI directory
  std::vector<int> asked;      // path requests, in order
};

// 0x5057 is the last version asked through the narrow requests and 0x5058 the first asked through
// the wide ones. In both, the folder is asked before the file.
TEST(IniPaths, NarrowBelowWidePathVersionAndWideFromIt) {
  const IniCase cases[] = {
      {0x5057, false, {code::GET_INI_FOLDER_NARROW, code::GET_INI_FILE_NARROW}},
      {0x5057, true, {code::GET_INI_FOLDER_NARROW}},
      {0x5058, false, {code::GET_INI_FOLDER, code::GET_INI_FILE}},
      {0x5058, true, {code::GET_INI_FOLDER}},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << c.version << (c.privateFile ? ", corvane.ini" : ""));
    HostOptions options;
    options.version = c.version;
    Host host(options);
    const std::wstring privateFile = host.iniDirectory + L"\\corvane.ini";
    // Both files get the same section, so the removal below shows which one the plug-in really
    // chose.
    host.WriteFile(host.iniFile, SETTINGS_TEXT);
    if (c.privateFile) host.WriteFile(privateFile, SETTINGS_TEXT);
    ASSERT_TRUE(session::Load(host));
    int result = host.Init();
    EXPECT_EQ(0, result);
    std::vector<int> paths;
    // Keeps the four path requests in their order and drops the others, so unrelated requests can
    // change without breaking this test.
    for (int asked : RequestCodes(host)) {
      if (asked == code::GET_INI_FILE_NARROW || asked == code::GET_INI_FOLDER_NARROW || asked == code::GET_INI_FILE ||
          asked == code::GET_INI_FOLDER) {
        paths.push_back(asked);
      }
    }
    EXPECT_EQ(CodesText(c.asked), CodesText(paths));
    // Asked at the gate and needed again for both paths, the version is asked once.
    EXPECT_EQ(1, host.CountRequests(sim::code::GET_VERSION));

    // The paths arrived intact: Yes removes the section from the file it came from.
    host.boxAnswer = IDYES;
    host.Uninstall(host.mainWindow);
    const std::wstring& used = c.privateFile ? privateFile : host.iniFile;
    const std::wstring& other = c.privateFile ? host.iniFile : privateFile;
    EXPECT_EQ(L"<missing>", host.ReadIni(used, L"Corvane", L"options"));
    EXPECT_EQ(L"Base", host.ReadIni(used, L"Winamp", L"skin"));
    // Without corvane.ini the other file was never written, so there is a value to find only in
    // the private case.
    if (c.privateFile) EXPECT_EQ(L"2603", host.ReadIni(other, L"Corvane", L"options"));
    Finish(host, result);
  }
}

// --- Uninstall --------------------------------------------------------------------

TEST(Uninstall, YesRemovesTheSectionNoLeavesTheFile) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    Host host;
    host.WriteFile(host.iniFile, SETTINGS_TEXT);
    ASSERT_TRUE(session::Load(host));
    int result = host.Init();
    EXPECT_EQ(0, result);
    host.Pump();
    host.boxAnswer = answer;
    EXPECT_EQ(0, host.Uninstall(host.playlistWindow));
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(host.playlistWindow, host.boxes[0].owner);
    EXPECT_EQ(L"Corvane v2.7.0", host.boxes[0].caption);
    EXPECT_EQ(UNINSTALL_QUESTION, host.boxes[0].text);
    // An exact match on the style: No is the default button, so pressing Enter without reading
    // keeps the settings.
    EXPECT_EQ(UINT(MB_YESNO | MB_DEFBUTTON2), host.boxes[0].style);
    if (answer == IDYES) {
      EXPECT_EQ(L"<missing>", host.ReadIni(host.iniFile, L"Corvane", L"options"));
      EXPECT_EQ(L"<missing>", host.ReadIni(host.iniFile, L"Corvane", L"interval"));
      EXPECT_EQ(L"Base", host.ReadIni(host.iniFile, L"Winamp", L"skin"));
    } else {
      // The whole file is compared, not just the values, so even a rewrite that changed only its
      // layout would fail.
      EXPECT_EQ(SETTINGS_TEXT, host.ReadFile(host.iniFile));
    }
    Finish(host, result);
  }
}

// Two questions in one session ask for wide string 34, the caption's, once, but for string 33
// twice: the caption is kept after the first use while the other text is fetched each time. The
// narrow request for 34 made by Init is a different code and does not enter the count.
TEST(Uninstall, CaptionIsBuiltOnce) {
  Host host;
  ASSERT_TRUE(session::Load(host));
  int result = host.Init();
  host.boxAnswer = IDNO;
  host.Uninstall(host.mainWindow);
  host.Uninstall(host.mainWindow);
  ASSERT_EQ(2u, host.boxes.size());
  EXPECT_EQ(host.boxes[0].caption, host.boxes[1].caption);
  EXPECT_EQ(L"Corvane v2.7.0", host.boxes[1].caption);
  EXPECT_EQ(1, host.CountLanguageCalls(service::STRING, 34));
  EXPECT_EQ(2, host.CountLanguageCalls(service::STRING, 33));
  Finish(host, result);
}

struct EarlyStopCase {
  const char* what;
  DWORD version;
  // Used with a version that passes the gate, so that initialisation gets as far as the service
  // manager and stops there.
  bool noServiceManager;
};

TEST(Uninstall, AfterAnEarlyStopStillAsksAndRemoves) {
  const EarlyStopCase cases[] = {
      {"host too old", 0x504F, false},
      {"no service manager", 0x5066, true},
  };
  for (const EarlyStopCase& c : cases) {
    SCOPED_TRACE(c.what);
    HostOptions options;
    options.version = c.version;
    options.misbehave.overrideServiceManager = c.noServiceManager;
    Host host(options);
    host.WriteFile(host.iniFile, SETTINGS_TEXT);
    ASSERT_TRUE(session::Load(host));
    EXPECT_EQ(1, host.Init());
    // The player freed the module at once; the uninstall has a fresh one.
    ASSERT_TRUE(session::Load(host));
    // The host that is too old has already shown its refusal box; without clearing it, the count
    // below would be 2 in that case.
    host.boxes.clear();
    host.boxAnswer = IDYES;
    EXPECT_EQ(0, host.Uninstall(host.mainWindow));
    // No language service: the question is empty and the caption built in.
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(L"Corvane v2.7.0", host.boxes[0].caption);
    EXPECT_EQ(L"", host.boxes[0].text);
    EXPECT_EQ(UINT(MB_YESNO | MB_DEFBUTTON2), host.boxes[0].style);
    // Covers the failed init and the uninstall together, since the list is not cleared between
    // them: neither reached a service.
    EXPECT_TRUE(host.serviceCalls.empty());
    // The settings file is found and cleaned although Init never completed in either module.
    EXPECT_EQ(L"<missing>", host.ReadIni(host.iniFile, L"Corvane", L"options"));
    EXPECT_EQ(L"Base", host.ReadIni(host.iniFile, L"Winamp", L"skin"));
    Finish(host, 1);  // never initialised: no quit is owed
  }
}
