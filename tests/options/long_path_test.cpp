// The logon entry of a player whose path needs MAX_PATH characters or more:
// GetModuleFileNameW cuts such a path to its buffer, and a cut path would make
// Windows start another program at logon, or none. Windows starts such a
// program, and so does Wine, but not through CreateProcess, which limits the
// program's name: long_path.cmake copies this program and the DLL into folders
// of the lengths to try, runs each copy, and tells it what it should see.
#include <string>

#include "page.h"
#include "resources/resource.h"

using namespace options_test;

namespace {
const char EXPECTED_VARIABLE[] = "CORVANE_LOGON_LONG_PATH";
}  // namespace

TEST(LongPlayerPath, IsWrittenWholeOrNotAtAll) {
  const char* expected = getenv(EXPECTED_VARIABLE);
  ASSERT_NE(nullptr, expected) << "run by long_path.cmake, which names the result in " << EXPECTED_VARIABLE;
  wchar_t self[1024];
  DWORD length = GetModuleFileNameW(nullptr, self, 1024);
  ASSERT_LT(length, 1024u);
  ASSERT_EQ(std::string(expected), length < MAX_PATH ? "whole" : "none")
      << "a path of " << length << " characters was not the one to try";

  OptionsPage page;
  page.Set(L"reg_class", L"MyPlayer");
  ASSERT_TRUE(page.Open(Tab::Extra));
  page.Click(IDC_RUN_AT_LOGON);
  std::wstring value;
  if (length < MAX_PATH) {
    ASSERT_TRUE(page.registry.ReadRunValue(&value));
    EXPECT_EQ(L"\"" + std::wstring(self) + L"\" /class=\"MyPlayer\"", value);
    EXPECT_TRUE(page.Checked(IDC_RUN_AT_LOGON));
  } else {
    EXPECT_FALSE(page.registry.ReadRunValue(&value)) << "written: " << std::string(value.begin(), value.end());
    EXPECT_TRUE(page.registry.RunValueNames().empty());
    EXPECT_FALSE(page.Checked(IDC_RUN_AT_LOGON)) << "the box shows what the registry holds";
  }
  page.ClosePlayer();
}
