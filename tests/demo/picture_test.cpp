// Pictures of windows, checked on the Preferences dialog of a player without
// plug-ins: what is copied is what was drawn, and the file is a PNG of that size.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "picture.h"
#include "simhost.h"

using namespace demo;
using namespace sim;

namespace {

// The part of the picture under one control, a few pixels inside its border.
RECT Inside(HWND window, HWND control) {
  RECT outer, rect;
  GetWindowRect(window, &outer);
  GetWindowRect(control, &rect);
  OffsetRect(&rect, -outer.left, -outer.top);
  InflateRect(&rect, -3, -3);
  return rect;
}

int Brightness(DWORD pixel) { return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF); }

struct Colours {
  std::set<DWORD> distinct;
  int dark = 0;  // text-like pixels
};

Colours ColoursIn(const WindowPicture& picture, const RECT& rect) {
  Colours colours;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      DWORD pixel = picture.At(x, y);
      colours.distinct.insert(pixel);
      if (Brightness(pixel) < 3 * 100) ++colours.dark;
    }
  }
  return colours;
}

unsigned BigEndian(const std::string& bytes, size_t at) {
  unsigned value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

TEST(WindowPicture, PreferencesDialogAsDrawn) {
  Host host;
  HWND dialog = host.OpenPrefs();
  ASSERT_TRUE(dialog);
  WindowPicture picture;
  ASSERT_TRUE(CaptureWindow(dialog, &picture));
  RECT window;
  GetWindowRect(dialog, &window);
  ASSERT_EQ(window.right - window.left, picture.width);
  ASSERT_EQ(window.bottom - window.top, picture.height);
  ASSERT_EQ(size_t(picture.width) * size_t(picture.height), picture.pixels.size());
  // Kept beside the test program for a look.
  const std::wstring file = L"prefs_dialog.png";
  ASSERT_TRUE(SavePicture(picture, file));
  std::string bytes = host.ReadFile(file);
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), bytes.substr(0, 8));
  EXPECT_EQ("IHDR", bytes.substr(12, 4));
  EXPECT_EQ(unsigned(picture.width), BigEndian(bytes, 16));
  EXPECT_EQ(unsigned(picture.height), BigEndian(bytes, 20));

  // Items' text on the tree's background, the button's caption on its face.
  for (int id : {1173, IDCANCEL}) {
    SCOPED_TRACE(id);
    Colours colours = ColoursIn(picture, Inside(dialog, GetDlgItem(dialog, id)));
    EXPECT_GE(colours.distinct.size(), 2u);
    EXPECT_GT(colours.dark, 20);
  }
  // With no page shown, the page area is bare dialog background.
  Colours area = ColoursIn(picture, Inside(dialog, GetDlgItem(dialog, 1186)));
  EXPECT_EQ(1u, area.distinct.size());
  EXPECT_NE(*area.distinct.begin(), picture.At(picture.width / 2, 5)) << "the caption bar is drawn";

}

TEST(WindowPicture, NoWindowNoFile) {
  Host host;
  const std::wstring file = L"no_window.png";
  DeleteFileW(file.c_str());
  EXPECT_FALSE(SaveWindowPicture(nullptr, file));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file.c_str()));
}
