// The player's version and INI paths, driven directly. Built twice, for a player
// just below the version with wide paths and for one at it: the version is
// asked once per module, so each program plays one player version.
#include <gtest/gtest.h>

#include "base/host_info.h"
#include "plugin/descriptor.h"
#include "simhost.h"

using namespace corvane;

using namespace sim;

TEST(HostInfo, VersionOnceAndPathsInThePlayersFormCut) {
  const DWORD version = HOST_VERSION_UNDER_TEST;
  const bool narrow = version < 0x5058;
  HostOptions options;
  options.version = version;
  Host host(options);
  ASSERT_TRUE(host.Attach(reinterpret_cast<GeneralPurposeRecord*>(Descriptor()), GetModuleHandleW(nullptr)));
  EXPECT_EQ(version, GetHostVersion(host.mainWindow));
  EXPECT_EQ(version, GetHostVersion(host.mainWindow));
  EXPECT_EQ(1, host.CountRequests(sim::code::GET_VERSION));

  const std::wstring folder = host.iniDirectory;
  const std::wstring file = host.iniFile;
  const std::wstring longPath = L"C:\\" + std::wstring(700, L'd') + L"\\winamp.ini";
  const std::wstring veryLong = L"C:\\" + std::wstring(3000, L'v');
  const std::wstring answers[] = {folder, longPath, veryLong};
  for (const std::wstring& answer : answers) {
    SCOPED_TRACE(testing::Message() << "a path of " << answer.size() << " characters");
    host.iniDirectory = answer;
    host.iniFile = answer;
    host.ClearLog();
    const std::wstring directory = GetIniDirectory(host.mainWindow);
    const std::wstring iniFile = GetHostIniFile(host.mainWindow);
    EXPECT_EQ(answer.substr(0, INI_DIRECTORY_CAPACITY - 1), directory);
    EXPECT_EQ(answer.substr(0, HOST_INI_FILE_CAPACITY - 1), iniFile);
    ASSERT_EQ(2u, host.log.size());
    EXPECT_EQ(narrow ? code::GET_INI_FOLDER_NARROW : code::GET_INI_FOLDER, host.log[0].lParam);
    EXPECT_EQ(narrow ? code::GET_INI_FILE_NARROW : code::GET_INI_FILE, host.log[1].lParam);
  }
  host.iniDirectory = folder;
  host.iniFile = file;
}
