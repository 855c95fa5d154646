// Cuts of narrow texts in a double-byte code page: run with the Japanese ANSI
// code page (932), where 0x82 0xA0 is one character, so that a cut that splits
// it shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "base/text.h"

using namespace corvane;

TEST(NarrowCuts, NeverSplitADoubleByteCharacter) {
  ASSERT_EQ(932u, GetACP()) << "the test runs with LC_ALL=ja_JP.UTF-8";
  const char* const A = "\x82\xA0";  // HIRAGANA LETTER A
  struct {
    const char* src;
    size_t capacity;
    const char* expected;
  } copies[] = {
      {"a\x82\xA0\x82\xA0", 4, "a\x82\xA0"},  // a whole character fills the buffer
      {"a\x82\xA0", 3, "a"},                  // half of one does not stay
      {"\x82\xA0\x82\xA0", 4, "\x82\xA0"},
      {"ab", 3, "ab"},
  };
  for (const auto& c : copies) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    TextCopy(buffer, c.capacity, c.src);
    EXPECT_STREQ(c.expected, buffer) << "capacity " << c.capacity;
    EXPECT_EQ('#', buffer[c.capacity]);
  }
  const char* args[] = {"\x82\xA0\x82\xA0"};
  char buffer[8];
  EXPECT_EQ(4u, FormatTemplate(buffer, 5, "ab%s", args, 1));
  EXPECT_STREQ("ab\x82\xA0", buffer);
  EXPECT_EQ(2u, FormatTemplate(buffer, 4, "ab%s", args, 1));
  EXPECT_STREQ("ab", buffer);
  EXPECT_EQ(1u, FormatTemplate(buffer, 3, (std::string("x") + A + "y").c_str(), nullptr, 0));
  EXPECT_STREQ("x", buffer);
}
