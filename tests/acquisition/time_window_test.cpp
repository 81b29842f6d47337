/*
 * Checks how NextTimeWindow picks the next plotted time range from the previous range, the current
 * time and the start time, in growing mode and in floating mode. It also checks how
 * ManualTemperatureRange turns the low and high settings text into a temperature range, or into
 * none. Every time value is a number of days, and each expectation is traced from kStart.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "acquisition/time_window.h"

namespace {

// Times are counted in days, so a minute is 1/1440 of a day and the 0.001-day gap of the first
// window below is 86.4 s.
constexpr double kMinute = 1 / 1440.0;
constexpr double kStart = 45000.5;

// Builds floating-mode settings with the window length given as text, as an input field would hold
// it; every other setting keeps its default.
TSettings Floating(const char* minutes) {
  TSettings s;
  s.Floating = true;
  s.WindowMinutes = QString::fromLatin1(minutes);
  return s;
}

TEST(TimeWindow, GrowingWidensTo2Point5TimesTheElapsedTime) {
  // A default TSettings is the growing mode, since Floating() has to set Floating = true to leave
  // it.
  const TSettings growing;
  const TRange first{kStart, kStart + 0.001};
  // Within the first 86.4 s nothing moves.
  TRange r = NextTimeWindow(first, kStart + 60 / 86400.0, kStart, growing);
  // 60 s is below the 86.4 s span of the first window, so both ends come back unchanged.
  EXPECT_DOUBLE_EQ(r.Min, kStart);
  EXPECT_DOUBLE_EQ(r.Max, kStart + 0.001);
  // At 10 min with the maximum passed: 25 min after the start.
  r = NextTimeWindow(first, kStart + 10 * kMinute, kStart, growing);
  // 10 elapsed minutes times 2.5 puts the maximum at 25 minutes after the start; the minimum is
  // not checked here.
  EXPECT_DOUBLE_EQ(r.Max, kStart + 25 * kMinute);
  // Back from floating: the minimum returns to the start, the maximum stays until reached.
  r = NextTimeWindow({kStart + 50 * kMinute, kStart + 150 * kMinute}, kStart + 100 * kMinute, kStart, growing);
  EXPECT_DOUBLE_EQ(r.Min, kStart);
  EXPECT_DOUBLE_EQ(r.Max, kStart + 150 * kMinute);
}

TEST(TimeWindow, FloatingShowsTheWindowFromTheStartThenSlides) {
  const TRange first{kStart, kStart + 0.001};
  // At 30 minutes a 100-minute window still fits from the start, so it spans start to start + 100.
  TRange r = NextTimeWindow(first, kStart + 30 * kMinute, kStart, Floating("100"));
  EXPECT_DOUBLE_EQ(r.Min, kStart);
  EXPECT_DOUBLE_EQ(r.Max, kStart + 100 * kMinute);
  r = NextTimeWindow(r, kStart + 150 * kMinute, kStart, Floating("100"));
  // At 150 minutes the window slides: the maximum sits at the current time and the minimum 100
  // minutes earlier, 150 - 100 = 50.
  EXPECT_DOUBLE_EQ(r.Min, kStart + 50 * kMinute);
  EXPECT_DOUBLE_EQ(r.Max, kStart + 150 * kMinute);
  // A length of zero or below collapses the window onto the current time at both ends.
  for (const char* zeroOrLess : {"0", "-5"}) {
    r = NextTimeWindow(first, kStart + 2 * kMinute, kStart, Floating(zeroOrLess));
    EXPECT_DOUBLE_EQ(r.Min, kStart + 2 * kMinute) << zeroOrLess;
    EXPECT_DOUBLE_EQ(r.Max, kStart + 2 * kMinute) << zeroOrLess;
  }
  // A length that is no whole number leaves the window as it is.
  r = NextTimeWindow(first, kStart + 2 * kMinute, kStart, Floating("1.5"));
  EXPECT_DOUBLE_EQ(r.Min, first.Min);
  EXPECT_DOUBLE_EQ(r.Max, first.Max);
}

TEST(TimeWindow, ManualTemperatureRange) {
  TSettings s;
  // ManualRange is off by default, so no range is given whatever the bound texts hold.
  EXPECT_FALSE(ManualTemperatureRange(s).has_value());
  s.ManualRange = true;
  s.RangeLow = QStringLiteral("50");
  s.RangeHigh = QStringLiteral("1000");
  ASSERT_TRUE(ManualTemperatureRange(s).has_value());
  EXPECT_EQ(ManualTemperatureRange(s)->Min, 50.0);
  s.RangeLow = QStringLiteral("300");
  s.RangeHigh = QStringLiteral("100");
  // Reversed bounds are swapped rather than refused.
  EXPECT_EQ(ManualTemperatureRange(s)->Min, 100.0);
  EXPECT_EQ(ManualTemperatureRange(s)->Max, 300.0);
  s.RangeHigh = QStringLiteral("high");
  // One bound that does not parse as a number drops the whole range.
  EXPECT_FALSE(ManualTemperatureRange(s).has_value());
  // The system locale's group separator is refused as well, so a bound must be typed without digit
  // grouping.
  s.RangeHigh = QStringLiteral("1") + QLocale::system().groupSeparator() + QStringLiteral("000");  // "1,000"
  EXPECT_FALSE(ManualTemperatureRange(s).has_value());
}

}  // namespace
