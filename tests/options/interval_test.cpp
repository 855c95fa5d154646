// The interval field of "Extra Options" and the periodic-save timer behind it,
// through the real message loop: the field's set-up leaves the running timer
// alone, and each accepted value restarts the timer with its period.
#include <string>

#include "page.h"
#include "player_tap.h"
#include "resources/resource.h"

using namespace options_test;

namespace {

// Pumps for `ms` and tells how many ticks came.
int TicksDuring(OptionsPage& page, const fixture::TimerWatch& watch, DWORD ms) {
  int before = watch.Ticks();
  page.host.PumpUntil([] { return false; }, ms);
  return watch.Ticks() - before;
}

}  // namespace

TEST(Interval, SettingUpTheFieldKeepsTheRunningTimer) {
  OptionsPage page;
  fixture::TimerWatch watch;
  page.Set(L"interval", 1);
  ASSERT_TRUE(page.Open(Tab::Autoplay));
  ASSERT_TRUE(page.host.PumpUntil([&] { return watch.Ticks() >= 1; }, 3000)) << "the timer of the start";
  page.Select(Tab::Extra);
  EXPECT_EQ(L"1", page.Text(IDC_INTERVAL));
  ASSERT_TRUE(page.host.PumpUntil([&] { return watch.Ticks() >= 3; }, 4000));
  // A restart would have made a timer with a new identifier.
  EXPECT_EQ(1u, watch.Ids().size());
}

TEST(Interval, EachAcceptedValueRestartsTheTimerWithItsPeriod) {
  OptionsPage page;
  fixture::TimerWatch watch;
  page.Set(L"interval", 1);
  ASSERT_TRUE(page.Open(Tab::Extra));
  ASSERT_TRUE(page.host.PumpUntil([&] { return watch.Ticks() >= 1; }, 3000));
  EXPECT_TRUE(page.Enabled(IDC_SAVE_SELECTION));
  EXPECT_TRUE(page.Enabled(IDC_RESUME_AFTER_CRASH));

  page.Type(IDC_INTERVAL, L"0");
  EXPECT_FALSE(page.Enabled(IDC_SAVE_SELECTION)) << "no periodic save, no host-side save";
  EXPECT_FALSE(page.Enabled(IDC_RESUME_AFTER_CRASH)) << "no periodic save, no live record";
  EXPECT_EQ(0, TicksDuring(page, watch, 1600)) << "0 stops the timer";

  // "30" typed: 3 seconds after the first digit, 30 after the second.
  page.Type(IDC_INTERVAL, L"3");
  EXPECT_TRUE(page.Enabled(IDC_SAVE_SELECTION));
  EXPECT_TRUE(page.Enabled(IDC_RESUME_AFTER_CRASH));
  DWORD typed = GetTickCount();
  int before = watch.Ticks();
  ASSERT_TRUE(page.host.PumpUntil([&] { return watch.Ticks() > before; }, 5000));
  DWORD waited = GetTickCount() - typed;
  EXPECT_GE(waited, 2700u);
  EXPECT_LE(waited, 4500u);
  page.TypeMore(IDC_INTERVAL, L"0");
  EXPECT_EQ(L"30", page.Text(IDC_INTERVAL));
  EXPECT_EQ(0, TicksDuring(page, watch, 3500)) << "the 3-second timer is gone";

  // Beyond the range the field keeps the last accepted value.
  page.Type(IDC_INTERVAL, L"1801");
  page.ClosePlayer();
  EXPECT_EQ(L"30", page.Saved(L"interval"));
}

TEST(Interval, TheUpArrowRaisesItUpToTheTopOfTheRange) {
  OptionsPage page;
  page.Set(L"interval", 1799);
  ASSERT_TRUE(page.Open(Tab::Extra));
  HWND spin = page.Control(IDC_INTERVAL_SPIN);
  ASSERT_NE(nullptr, spin);
  RECT r;
  GetClientRect(spin, &r);
  // A click on the upper arrow, as the user makes it.
  const LPARAM up = MAKELPARAM((r.left + r.right) / 2, r.top + 2);
  for (const wchar_t* expected : {L"1800", L"1800"}) {
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, up);
    SendMessageW(spin, WM_LBUTTONUP, 0, up);
    EXPECT_EQ(expected, page.Text(IDC_INTERVAL));
  }
  page.ClosePlayer();
  EXPECT_EQ(L"1800", page.Saved(L"interval"));
}
