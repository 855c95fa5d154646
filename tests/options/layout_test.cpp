// What a person sees of the two tabs: every text of a check box, button or
// static text fits its control at the dialog's font, on as many lines as the
// control's height holds, so that nothing is cut.
#include <string>

#include "page.h"

using namespace options_test;

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t cls[64] = {};
  GetClassNameW(window, cls, 64);
  return cls;
}

std::wstring TextOf(HWND window) { return sim::WindowText(window); }

struct Fit {
  int id;
  std::wstring text;
  int needWidth, haveWidth;    // one line; or the width given to the wrapped lines
  int needHeight, haveHeight;
};

// The room the controls draw their text in: a check box keeps the left part for
// its box and a gap of half a digit's width, as the system's buttons draw them.
std::vector<Fit> FitsOf(HWND dialog) {
  std::vector<Fit> fits;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::wstring cls = ClassOf(c), text = TextOf(c);
    if (text.empty() || (lstrcmpiW(cls.c_str(), L"Button") != 0 && lstrcmpiW(cls.c_str(), L"Static") != 0)) continue;
    LONG style = GetWindowLongW(c, GWL_STYLE);
    bool button = lstrcmpiW(cls.c_str(), L"Button") == 0;
    DWORD kind = style & BS_TYPEMASK;
    if (button && kind == BS_GROUPBOX) continue;
    RECT client;
    GetClientRect(c, &client);
    HDC dc = GetDC(c);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
    int room = client.right;
    bool box = button && (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX);
    if (box) {
      int digit = 0;
      GetCharWidth32W(dc, '0', '0', &digit);
      room -= 12 * GetDeviceCaps(dc, LOGPIXELSX) / 96 + 1 + digit / 2;
    }
    bool wraps = button ? (style & BS_MULTILINE) != 0 : (style & SS_CENTERIMAGE) == 0;
    RECT need = {0, 0, room, 0};
    UINT format = DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), -1, &need, format);
    SelectObject(dc, old);
    ReleaseDC(c, dc);
    fits.push_back({GetDlgCtrlID(c), text, need.right, room, need.bottom, client.bottom});
  }
  return fits;
}

}  // namespace

TEST(Layout, EveryTextFitsItsControlOnBothTabs) {
  OptionsPage page;
  ASSERT_TRUE(page.Open(Tab::Autoplay));
  for (Tab tab : {Tab::Autoplay, Tab::Extra}) {
    page.Select(tab);
    HWND dialog = page.TabDialog();
    ASSERT_NE(nullptr, dialog);
    std::vector<Fit> fits = FitsOf(dialog);
    EXPECT_EQ(fits.size(), tab == Tab::Autoplay ? 14u : 11u) << "every text measured";
    for (const Fit& f : fits) {
      SCOPED_TRACE(testing::Message() << "control " << f.id << " \"" << sim::Narrow(f.text) << "\"");
      // A line's measure ends with its last glyph's advance, whose final pixel
      // column is blank or nearly so: one pixel beyond the room loses no ink.
      EXPECT_LE(f.needWidth, f.haveWidth + 1);
      EXPECT_LE(f.needHeight, f.haveHeight);
    }
  }
}
