/*
 * Tests the process-marker state machine. MarkerRowWork starts the process when every channel in
 * use is strictly above ProcessTemperature, and stops it once more than ProcessInterval minutes
 * have passed. RowLetter reports each row's letter and advances the state. Times are days, so
 * kOneMinute is 1/1440.
 */
#include <gtest/gtest.h>

#include "acquisition/measure_cycle.h"
#include "acquisition/process_markers.h"

namespace {

constexpr double kOneMinute = 1 / 1440.0;

struct Markers : ::testing::Test {
  TMarkers s;
  TCycleState cycle;
  TSettings settings;
  // Fills channels from 1 upward and sets ChannelCount to match. Entries beyond the count are left
  // as they were.
  void Values(std::initializer_list<double> v) {
    int k = 1;
    for (double x : v) cycle.ChannelValue[k++] = x;
    cycle.ChannelCount = int(v.size());
  }
};

TEST_F(Markers, AllChannelsInUseMustBeStrictlyAbove) {
  settings.ProcessTemperature = QStringLiteral("56");
  // A value equal to the threshold (56) is not above it, so no start is placed.
  Values({57, 56});
  EXPECT_FALSE(MarkerRowWork(s, cycle, settings, 1.0).PlaceStart);
  EXPECT_EQ(s.MarkerState, 0);
  Values({57});  // channel 2 (56) no longer in use
  cycle.ChannelValue[2] = 56;
  const TMarkerStep step = MarkerRowWork(s, cycle, settings, 1.0);
  EXPECT_TRUE(step.PlaceStart);
  EXPECT_EQ(step.At, 1.0);
  EXPECT_EQ(s.MarkerState, 10);
  EXPECT_EQ(s.ProcessStart, 1.0);
}

TEST_F(Markers, BelowZeroStartsAtTheFirstRowAndBadTextSkips) {
  Values({0, 0});
  settings.ProcessTemperature = QStringLiteral("56.5");
  EXPECT_FALSE(MarkerRowWork(s, cycle, settings, 1.0).PlaceStart);
  // A threshold of −1 lies below the readings of 0, so the very first row places the start.
  settings.ProcessTemperature = QStringLiteral("-1");
  EXPECT_TRUE(MarkerRowWork(s, cycle, settings, 1.0).PlaceStart);
}

TEST_F(Markers, StateMachineAndLetters) {
  settings.ProcessTemperature = QStringLiteral("10");
  settings.ProcessInterval = QStringLiteral("30");
  Values({20});
  EXPECT_EQ(RowLetter(s), 'N');
  MarkerRowWork(s, cycle, settings, 1.0);
  EXPECT_EQ(RowLetter(s), 'P');
  EXPECT_EQ(s.MarkerState, 11);
  // Exactly 30 minutes after the start is not yet more than the interval. The stop comes at 31.
  EXPECT_FALSE(MarkerRowWork(s, cycle, settings, 1.0 + 30 * kOneMinute).PlaceStop);  // exactly the interval
  const TMarkerStep stop = MarkerRowWork(s, cycle, settings, 1.0 + 31 * kOneMinute);
  EXPECT_TRUE(stop.PlaceStop);
  EXPECT_EQ(RowLetter(s), 'K');
  // After the stop's 'K', rows read 'N' again. State 16 then refuses any second start in the same
  // run.
  EXPECT_EQ(RowLetter(s), 'N');
  EXPECT_EQ(s.MarkerState, 16);
  EXPECT_FALSE(MarkerRowWork(s, cycle, settings, 9.0).PlaceStart);  // once per run
}

TEST_F(Markers, IntervalZeroStopsAtTheFirstRowWorkAfterTheStartRow) {
  settings.ProcessTemperature = QStringLiteral("10");
  settings.ProcessInterval = QStringLiteral("0");
  Values({20});
  // The start row itself stays in state 10. Only after RowLetter does a row even 1e-6 day later
  // stop.
  EXPECT_FALSE(MarkerRowWork(s, cycle, settings, 1.0).PlaceStop);  // the Start's own row: state 10
  RowLetter(s);
  EXPECT_TRUE(MarkerRowWork(s, cycle, settings, 1.0 + 1e-6).PlaceStop);
}

TEST(TemperatureLine, ThreeLinesWithTheSecondEmpty) {
  const QStringList t = TemperatureLineText(QStringLiteral("56"));
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0], QString::fromUtf8("56°C"));
  EXPECT_TRUE(t[1].isEmpty());
  // The third line is padded with 29 spaces before the text.
  EXPECT_EQ(t[2], QString(29, QLatin1Char(' ')) + QString::fromUtf8("56°C"));
}

}  // namespace
