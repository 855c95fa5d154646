// Bounded formatting and the code-page conversions, driven directly.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/convert.h"
#include "base/text.h"
#include "simhost.h"

using namespace corvane;

namespace {

// One row: `args` reaches FormatTemplate as its data and size, so a null entry and a short or
// overlong list are passed on exactly as written. `capacity` counts the terminator and must stay
// below 260, because the test reads its guard at buffer[capacity].
struct TemplateCase {
  const wchar_t* tmpl;
  std::vector<const wchar_t*> args;
  size_t capacity;
  const wchar_t* expected;
};

// A % is text unless an s follows it directly, and scanning goes on with the very next character:
// in "%%s" the first % is copied and the rest is a placeholder, so "A" gives "%A".
const TemplateCase templateCases[] = {
    {L"Corvane v%s", {L"2.5.3"}, 256, L"Corvane v2.5.3"},
    // Only %s is a placeholder; every other % sequence is text.
    {L"%n%x%s%s%s%s%p", {L"2.5.3"}, 256, L"%n%x2.5.3%p"},
    {L"%d%i%u%ls%S%%s%", {L"A"}, 256, L"%d%i%u%ls%S%A%"},
    {L"%%s", {L"A"}, 256, L"%A"},
    {L"100%", {}, 256, L"100%"},
    // Missing or null arguments give empty text; extra ones are dropped.
    {L"[%s|%s|%s]", {L"a"}, 256, L"[a||]"},
    {L"[%s|%s]", {nullptr, L"b"}, 256, L"[|b]"},
    {L"[%s]", {L"a", L"b", L"c"}, 256, L"[a]"},
    {L"by %s (%s)\nBuild date: %s", {L"me", L"site", L"today"}, 256, L"by me (site)\nBuild date: today"},
    // Cut to the capacity, terminator included, both in the template and in an argument.
    {L"abcdef", {}, 4, L"abc"},
    {L"ab%s", {L"cdef"}, 4, L"abc"},
    {L"%s%s", {L"abc", L"def"}, 4, L"abc"},
    {L"abc", {}, 1, L""},
    // A cut never splits a surrogate pair, in the template or in an argument;
    // a pair that fits exactly stays.
    {L"ab\xD83D\xDE00", {}, 4, L"ab"},
    {L"a%s", {L"b\xD83D\xDE00"}, 4, L"ab"},
    {L"a\xD83D\xDE00", {}, 4, L"a\xD83D\xDE00"},
    {nullptr, {L"x"}, 8, L""},
    {L"", {L"x"}, 8, L""},
};

}  // namespace

TEST(FormatTemplate, SubstitutesOnlyPercentS) {
  for (const TemplateCase& c : templateCases) {
    SCOPED_TRACE(testing::Message() << "template " << (c.tmpl ? sim::Narrow(c.tmpl) : "null")
                                    << ", capacity " << c.capacity);
    // A guard word behind the buffer proves nothing is written past it.
    wchar_t buffer[260];
    wmemset(buffer, L'#', 260);
    size_t written = FormatTemplate(buffer, c.capacity, c.tmpl, c.args.data(), c.args.size());
    EXPECT_STREQ(c.expected, buffer);
    // The count leaves the terminator out and tells what was really written: "abcdef" in 4 units
    // gives 3. ChooseSettingsFile depends on this, since it detects a cut path by comparing the
    // count with the full length.
    EXPECT_EQ(wcslen(c.expected), written);
    EXPECT_EQ(L'#', buffer[c.capacity]);
  }
}

TEST(FormatTemplate, NarrowFormMatchesTheWideOne) {
  const char* args[] = {"2.5.3"};
  char buffer[16];
  memset(buffer, '#', sizeof buffer);
  // The result has 4 + 5 + 2 = 11 characters, so 12 is the smallest capacity that holds it whole;
  // the three placeholders after the first find no argument and add nothing.
  EXPECT_EQ(11u, FormatTemplate(buffer, 12, "%n%x%s%s%s%s%p", args, 1));
  EXPECT_STREQ("%n%x2.5.3%p", buffer);
  memset(buffer, '#', sizeof buffer);
  // Here the cut falls in the template's own text, before the placeholder is reached.
  EXPECT_EQ(5u, FormatTemplate(buffer, 6, "Corvane v%s", args, 1));
  EXPECT_STREQ("Corva", buffer);
  EXPECT_EQ('#', buffer[6]);
}

// With no room even for a terminator the buffer must stay untouched, so the text is not terminated
// and only its first unit can be checked.
TEST(FormatTemplate, ZeroCapacityWritesNothing) {
  wchar_t buffer[2] = {L'#', L'#'};
  const wchar_t* args[] = {L"x"};
  EXPECT_EQ(0u, FormatTemplate(buffer, 0, L"%s", args, 1));
  EXPECT_EQ(L'#', buffer[0]);
}

TEST(TextCopy, CutsAndTerminates) {
  struct { const wchar_t* src; size_t capacity; const wchar_t* expected; } cases[] = {
      {L"abc", 8, L"abc"}, {L"abcdef", 4, L"abc"}, {L"abc", 1, L""}, {nullptr, 4, L""},
      {L"ab\xD83D\xDE00", 4, L"ab"}, {L"a\xD83D\xDE00", 4, L"a\xD83D\xDE00"},
      // The edges of the high surrogates: the last one is cut, the first low one is not.
      {L"ab\xDBFF\xDFFF", 4, L"ab"}, {L"ab\xD800\xDC00", 4, L"ab"}, {L"ab\xDC00x", 4, L"ab\xDC00"},
  };
  for (auto& c : cases) {
    // One unit more than the largest capacity in the table, 8, so that the guard at
    // buffer[capacity] exists for each row.
    wchar_t buffer[9];
    wmemset(buffer, L'#', 9);
    TextCopy(buffer, c.capacity, c.src);
    EXPECT_STREQ(c.expected, buffer);
    EXPECT_EQ(L'#', buffer[c.capacity]);
  }
  wchar_t joined[6] = L"ab";
  // The capacity is that of the whole buffer, not of the space left: "ab" takes 2 of 6 units, the
  // terminator 1, so "cde" fits. The result is the joined length, 5, not the 3 units added.
  EXPECT_EQ(5u, TextAppend(joined, 6, L"cdefg"));
  EXPECT_STREQ(L"abcde", joined);
  wchar_t pair[6] = L"abc";
  // After "abcd" one unit is free before the terminator, too little for the pair, so the length
  // stays 4.
  EXPECT_EQ(4u, TextAppend(pair, 6, L"d\xD83D\xDE00")) << "half a pair is no character";
  EXPECT_STREQ(L"abcd", pair);
}

TEST(DecimalText, ParsesAndFormatsThe32BitRange) {
  // Leading spaces and a sign are accepted, parsing stops at the first other character, and values
  // out of range go to the nearer bound. Text without digits gives 0, so a setting such as "abc"
  // becomes 0 in ReadSettingNumber instead of keeping its default.
  struct { const wchar_t* text; int value; } parsed[] = {
      {L"0", 0}, {L"  42", 42}, {L"-17x", -17}, {L"+5", 5}, {L"", 0}, {L"abc", 0},
      {L"2147483647", 2147483647}, {L"2147483648", 2147483647}, {L"-2147483648", -2147483647 - 1},
      {L"-99999999999999999999", -2147483647 - 1},
  };
  for (auto& c : parsed) EXPECT_EQ(c.value, ParseDecimal(c.text)) << sim::Narrow(c.text);
  EXPECT_EQ(0, ParseDecimal(nullptr));
  struct { int value; const wchar_t* text; } formatted[] = {
      {0, L"0"}, {-1, L"-1"}, {2603, L"2603"}, {2147483647, L"2147483647"}, {-2147483647 - 1, L"-2147483648"},
  };
  for (auto& c : formatted) {
    // "-2147483648" has 11 characters, so 12 units hold the longest value and its terminator
    // exactly.
    wchar_t buffer[12];
    FormatDecimal(buffer, 12, c.value);
    EXPECT_STREQ(c.text, buffer);
  }
}

// --- Code-page conversions --------------------------------------------------------

TEST(ToNarrow, ResourceNumbersNullAndEmptyGiveEmptyText) {
  // Windows passes resource numbers up to 0xFFFF in place of text pointers, and reading through
  // one would fault. 0x10000 lies just past that range and must give empty text too.
  const wchar_t* const values[] = {
      nullptr, reinterpret_cast<const wchar_t*>(1), reinterpret_cast<const wchar_t*>(100),
      reinterpret_cast<const wchar_t*>(0xFFFF), reinterpret_cast<const wchar_t*>(0x10000), L"",
  };
  for (const wchar_t* value : values) {
    // Fills the shared buffer first, so an empty result cannot be a leftover of an earlier call.
    ToNarrow(L"previous result");
    const char* result = ToNarrow(value);
    EXPECT_STREQ("", result) << "value " << reinterpret_cast<UINT_PTR>(value);
  }
}

TEST(ToNarrow, ConvertsIntoOneOverwrittenBuffer) {
  const char* first = ToNarrow(L"Autoplay Options");
  EXPECT_STREQ("Autoplay Options", first);
  const char* second = ToNarrow(L"Extra");
  // Both calls return the same buffer: `first` now reads "Extra", and a caller that needs a result
  // beyond the next call must copy it.
  EXPECT_EQ(first, second);
  EXPECT_STREQ("Extra", second);
  if (GetACP() == 1252) EXPECT_STREQ("caf\xE9", ToNarrow(L"caf\u00E9"));
}

TEST(ToNarrow, TooLongIsCutAndTerminated) {
  struct { size_t length; size_t expected; } cases[] = {
      {CONVERSION_CAPACITY - 1, CONVERSION_CAPACITY - 1},
      {CONVERSION_CAPACITY, CONVERSION_CAPACITY - 1},
      {5000, CONVERSION_CAPACITY - 1},
  };
  for (auto& c : cases) {
    std::wstring text(c.length, L'x');
    std::string result = ToNarrow(text.c_str());
    EXPECT_EQ(std::string(c.expected, 'x'), result) << "length " << c.length;
  }
  // A surrogate pair at the cut is kept or dropped whole, never halved: the
  // result is the conversion of a prefix of whole characters.
  const wchar_t pair[] = L"\xD83D\xDE00";
  char pairText[8] = {};
  // How many bytes the pair takes depends on the ANSI code page of the machine, so the test
  // measures it rather than assuming it.
  int pairBytes = WideCharToMultiByte(CP_ACP, 0, pair, 2, pairText, sizeof pairText, nullptr, nullptr);
  // Leaves one byte free before the terminator: a pair of one byte fits, a longer one must go
  // whole. The "tail" behind it shows that no later character moves into the gap.
  std::wstring paired(CONVERSION_CAPACITY - 2, L'x');
  paired += pair;
  paired += L"tail";
  std::string expected(CONVERSION_CAPACITY - 2, 'x');
  if (pairBytes == 1) expected += pairText[0];
  EXPECT_EQ(expected, ToNarrow(paired.c_str())) << "the pair converts to " << pairBytes << " bytes";
}

TEST(ToWide, NullEmptyAndText) {
  ToWide("previous result");
  EXPECT_STREQ(L"", ToWide(nullptr));
  ToWide("previous result");
  EXPECT_STREQ(L"", ToWide(""));
  const wchar_t* first = ToWide("C:\\Program Files\\Winamp");
  EXPECT_STREQ(L"C:\\Program Files\\Winamp", first);
  EXPECT_EQ(first, ToWide("x"));
  if (GetACP() == 1252) EXPECT_STREQ(L"caf\u00E9", ToWide("caf\xE9"));
}

TEST(ToWide, TooLongIsCutAndTerminated) {
  // The capacity includes the terminator: one character less is the longest text kept whole, and
  // the two longer ones are cut to that same length.
  for (size_t length : {size_t(CONVERSION_CAPACITY - 1), size_t(CONVERSION_CAPACITY), size_t(5000)}) {
    std::string text(length, 'y');
    std::wstring result = ToWide(text.c_str());
    size_t expected = length < size_t(CONVERSION_CAPACITY) ? length : size_t(CONVERSION_CAPACITY - 1);
    EXPECT_EQ(std::wstring(expected, L'y'), result) << "length " << length;
  }
}
