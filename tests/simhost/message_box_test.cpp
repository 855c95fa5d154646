// The simulated player's message-box recorder, checked against Wine's own boxes:
// every later test that reads a caption, text or style relies on it.
#include <gtest/gtest.h>

#include "simhost.h"

using namespace sim;

namespace {
struct BoxCase {
  UINT style;
  int answer;     // what the player's user clicks when there is a choice
  int expected;   // what MessageBoxW returns
};

const BoxCase boxCases[] = {
    {MB_OK, IDNO, IDOK},
    {MB_OK | MB_ICONINFORMATION, IDYES, IDOK},
    {MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, IDCANCEL, IDCANCEL},
    {MB_YESNO, IDYES, IDYES},
    {MB_YESNO | MB_DEFBUTTON2, IDNO, IDNO},
    {MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2, IDYES, IDYES},
    {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, IDCANCEL, IDCANCEL},
};
}  // namespace

TEST(MessageBoxRecorder, ReadsBackWhatWasShown) {
  for (const BoxCase& c : boxCases) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
    Host host;
    host.boxAnswer = c.answer;
    const wchar_t* text = L"First line.\t\nSecond line with \"quotes\".";
    EXPECT_EQ(c.expected, MessageBoxW(host.mainWindow, text, L"Caption v1", c.style));
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(host.mainWindow, host.boxes[0].owner);
    EXPECT_EQ(L"Caption v1", host.boxes[0].caption);
    EXPECT_EQ(text, host.boxes[0].text);
    EXPECT_EQ(c.style, host.boxes[0].style);
  }
}

TEST(MessageBoxRecorder, NarrowBoxAndNoOwner) {
  Host host;
  EXPECT_EQ(IDOK, MessageBoxA(nullptr, "Narrow text", "", MB_OK | MB_ICONINFORMATION));
  ASSERT_EQ(1u, host.boxes.size());
  EXPECT_EQ(nullptr, host.boxes[0].owner);
  EXPECT_EQ(L"", host.boxes[0].caption);
  EXPECT_EQ(L"Narrow text", host.boxes[0].text);
  EXPECT_EQ(UINT(MB_OK | MB_ICONINFORMATION), host.boxes[0].style);
}
