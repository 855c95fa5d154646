// The Windows logon entry behind "Load Winamp when Windows startup": what the
// value holds for each class name, that there is only ever one, how a value of
// someone else's counts, and that the box shows what the registry really holds
// when the Run key refuses a change or is missing.
#include <string>
#include <vector>

#include "page.h"
#include "resources/resource.h"

using namespace options_test;

namespace {

// Builds the expected path from the running process, since a null module handle names the
// executable itself; the quotation marks keep a path with spaces in one piece on the command line.
std::wstring QuotedExecutable() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return L"\"" + std::wstring(path) + L"\"";
}

}  // namespace

TEST(Logon, TheValueIsTheQuotedPlayerAndTheClassArgument) {
  struct {
    const char* name;
    std::wstring className;
    // The expected argument never exceeds 128 characters. The opening part, from the space to the
    // first quotation mark, takes 9, so 118 characters of name and the closing mark make exactly
    // 128. With 127 characters of name only 119 are left after the opening part, and there is no
    // room for the closing mark.
    std::wstring argument;
  } cases[] = {
      {"no class", L"", L""},
      {"a short class", L"MyPlayer", L" /class=\"MyPlayer\""},
      {"118 characters: the closing mark still fits", std::wstring(118, L'k'),
       L" /class=\"" + std::wstring(118, L'k') + L"\""},
      {"127 characters: cut, without the closing mark", std::wstring(127, L'k'),
       L" /class=\"" + std::wstring(119, L'k')},
      {"quotation marks are left out", L"Evil\" /other \"x", L" /class=\"Evil /other x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsPage page;
    page.Set(L"reg_class", c.className);
    ASSERT_TRUE(page.Open(Tab::Extra));
    // The value is read back while the page is still open, so the click itself has to write it.
    page.Click(IDC_RUN_AT_LOGON);
    std::wstring value;
    DWORD type = 0, bytes = 0;
    ASSERT_TRUE(page.registry.ReadRunValue(&value, &type, &bytes));
    EXPECT_EQ(QuotedExecutable() + c.argument, value);
    EXPECT_EQ(DWORD(REG_SZ), type);
    EXPECT_EQ((value.size() + 1) * sizeof(wchar_t), bytes) << "the text and one terminator";
    EXPECT_TRUE(page.Checked(IDC_RUN_AT_LOGON));
  }
}

TEST(Logon, WritingTwiceLeavesOneValueAndDeletingTakesOnlyIt) {
  OptionsPage page;
  page.registry.WriteRunValue(L"C:\\Tools\\other.exe", L"Other");
  ASSERT_TRUE(page.Open(Tab::Extra));
  page.Click(IDC_RUN_AT_LOGON);
  // Typing a class name while the box is checked has to rewrite the value at once, with no further
  // click.
  page.Type(IDC_CLASS_NAME, L"Second");
  std::vector<std::wstring> names = page.registry.RunValueNames();
  // The two names are "Other" and the plug-in's own; an entry added beside the old one instead of
  // replacing it would make three.
  EXPECT_EQ(2u, names.size());
  std::wstring value;
  ASSERT_TRUE(page.registry.ReadRunValue(&value));
  EXPECT_EQ(QuotedExecutable() + L" /class=\"Second\"", value);

  page.Click(IDC_RUN_AT_LOGON);
  EXPECT_FALSE(page.registry.ReadRunValue(nullptr));
  EXPECT_FALSE(page.Checked(IDC_RUN_AT_LOGON));
  EXPECT_FALSE(page.Enabled(IDC_CLASS_NAME));
  EXPECT_FALSE(page.Enabled(IDC_CLASS_NAME_LABEL));
  ASSERT_TRUE(page.registry.ReadRunValue(&value, nullptr, nullptr, L"Other"));
  EXPECT_EQ(L"C:\\Tools\\other.exe", value);
}

TEST(Logon, DeletingAValueSomeoneElseRemovedChangesNothing) {
  OptionsPage page;
  page.registry.WriteRunValue(L"C:\\Tools\\other.exe", L"Other");
  page.registry.WriteRunValue(L"whatever");
  ASSERT_TRUE(page.Open(Tab::Extra));
  ASSERT_TRUE(page.Checked(IDC_RUN_AT_LOGON));
  // The value goes while the tab still shows it, so the click that follows asks for the removal of
  // something already gone. It must end unchecked and must not write the entry anew.
  page.registry.DeleteRunValue();
  page.Click(IDC_RUN_AT_LOGON);
  EXPECT_FALSE(page.Checked(IDC_RUN_AT_LOGON));
  EXPECT_EQ(std::vector<std::wstring>{L"Other"}, page.registry.RunValueNames());
}

TEST(Logon, AValueOfSomeoneElseCountsAsTheEntryWhileItFitsTheBuffer) {
  struct {
    const char* name;
    DWORD type;
    // The number's one character and its terminator make 4 bytes, the size of a REG_DWORD. The
    // last two cases stand on either side of the limit: 1023 characters and the terminator fill
    // 1024 places, 1024 and the terminator need 1025.
    std::wstring data;  // stored with a terminator
    bool counts;
  } cases[] = {
      {"a text of another program", REG_SZ, L"C:\\Tools\\other.exe /quiet", true},
      {"an empty text", REG_SZ, L"", true},
      {"a number", REG_DWORD, std::wstring(1, L'\x0007'), true},
      {"1023 characters and the terminator", REG_SZ, std::wstring(1023, L'a'), true},
      {"1024 characters and the terminator", REG_SZ, std::wstring(1024, L'a'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsPage page;
    page.registry.WriteRunValue(c.data, RUN_VALUE, c.type);
    ASSERT_TRUE(page.Open(Tab::Extra));
    EXPECT_EQ(c.counts, page.Checked(IDC_RUN_AT_LOGON));
    // The class name field and its label follow the box, so a value too long to count leaves them
    // disabled as well.
    EXPECT_EQ(c.counts, page.Enabled(IDC_CLASS_NAME));
    EXPECT_EQ(c.counts, page.Enabled(IDC_CLASS_NAME_LABEL));
  }
}

TEST(Logon, ARunKeyThatRefusesChangesShowsWhatItHolds) {
  struct {
    const char* name;
    bool entry;  // a value is there before the tab opens
    bool shownAfterClick;
  } cases[] = {
      {"an entry that cannot be deleted stays checked", true, true},
      {"an entry that cannot be written stays unchecked", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsPage page;
    if (c.entry) page.registry.WriteRunValue(L"C:\\Player\\player.exe");
    // The order matters: the entry is written before the restriction, which would refuse it, and
    // the restriction stands before the tab opens. KEY_READ holds no right to set values, and
    // deleting a value needs that same right.
    page.registry.RestrictRunKey(KEY_READ);
    ASSERT_TRUE(page.Open(Tab::Extra));
    EXPECT_EQ(c.entry, page.Checked(IDC_RUN_AT_LOGON)) << "reading needs no more than read access";
    page.Click(IDC_RUN_AT_LOGON);
    // The click alone would flip the box, so an unchanged box shows that its state comes from the
    // registry after the refused change.
    EXPECT_EQ(c.shownAfterClick, page.Checked(IDC_RUN_AT_LOGON));
    EXPECT_EQ(c.shownAfterClick, page.Enabled(IDC_CLASS_NAME));
    std::wstring value;
    EXPECT_EQ(c.entry, page.registry.ReadRunValue(&value));
    if (c.entry) EXPECT_EQ(L"C:\\Player\\player.exe", value);
  }
}

TEST(Logon, WritingAndDeletingNeedOnlyTheRightToSetValues) {
  OptionsPage page;
  // Code that opened the key with KEY_WRITE or KEY_ALL_ACCESS would ask for more than these two
  // rights, such as creating subkeys, and would be refused here.
  page.registry.RestrictRunKey(KEY_QUERY_VALUE | KEY_SET_VALUE);
  ASSERT_TRUE(page.Open(Tab::Extra));
  page.Click(IDC_RUN_AT_LOGON);
  EXPECT_TRUE(page.Checked(IDC_RUN_AT_LOGON));
  std::wstring value;
  ASSERT_TRUE(page.registry.ReadRunValue(&value));
  EXPECT_EQ(QuotedExecutable(), value);
  page.Click(IDC_RUN_AT_LOGON);
  EXPECT_FALSE(page.registry.ReadRunValue(nullptr));
  EXPECT_FALSE(page.Checked(IDC_RUN_AT_LOGON));
}

TEST(Logon, AMissingRunKeyIsNeverCreated) {
  OptionsPage page(false);
  ASSERT_TRUE(page.Open(Tab::Extra));
  EXPECT_FALSE(page.Checked(IDC_RUN_AT_LOGON));
  page.Click(IDC_RUN_AT_LOGON);
  EXPECT_FALSE(page.Checked(IDC_RUN_AT_LOGON));
  EXPECT_FALSE(page.Enabled(IDC_CLASS_NAME));
  // Opening a missing key fails, whereas a create call would make it; this check tells the two
  // apart even though the box looks the same.
  EXPECT_FALSE(page.registry.RunKeyExists());
}
