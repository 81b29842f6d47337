/*
 * Checks the starting settings and the mapping between channels 1 to 9 and their upper and lower
 * limit field numbers.
 */
#include <gtest/gtest.h>

#include <set>

#include "frame/settings.h"

namespace {

TEST(Settings, StartValues) {
  const TSettings s = StartSettings();
  EXPECT_EQ(s.ChannelCount, 4);
  EXPECT_EQ(s.ProcessTemperature, QStringLiteral("56"));
  EXPECT_EQ(s.ProcessInterval, QStringLiteral("30"));
  EXPECT_FALSE(s.Floating);
  EXPECT_FALSE(s.ManualRange);
  // Per-channel arrays are read at indexes 1 to 9, one per channel number: channel 1 starts with
  // its own name and limits, while channel 2 has no high limit.
  EXPECT_EQ(s.ChannelName[1], QStringLiteral("123456789AB"));
  EXPECT_EQ(s.ChannelName[9], QStringLiteral("Channel 9"));
  EXPECT_EQ(s.HighLimit[1], QStringLiteral("25"));
  EXPECT_EQ(s.LowLimit[1], QStringLiteral("22"));
  EXPECT_TRUE(s.HighLimit[2].isEmpty());
  EXPECT_TRUE(s.PeriodMinutes.isEmpty());
  for (int k = 1; k <= 9; ++k) {
    EXPECT_FALSE(s.AlarmOn[k]);
    EXPECT_FALSE(s.LineShown[k]);
  }
  EXPECT_EQ(s.LineColour[1], 255);        // red
  EXPECT_EQ(s.LineColour[9], 32896);      // olive
}

TEST(Settings, EveryLimitFieldBelongsToOneChannel) {
  std::set<int> seen;
  for (int k = 1; k <= 9; ++k) {
    const TLimitFields f = LimitFieldsOf(k);
    bool upper = false;
    EXPECT_EQ(ChannelOfLimitField(f.Upper, &upper), k);
    EXPECT_TRUE(upper);
    EXPECT_EQ(ChannelOfLimitField(f.Lower, &upper), k);
    EXPECT_FALSE(upper);
    seen.insert(f.Upper);
    seen.insert(f.Lower);
  }
  // Nine channels with two distinct fields each give 18 numbers from 11 to 28, so they fill that
  // range with no gap and no sharing.
  EXPECT_EQ(seen.size(), 18u);
  EXPECT_EQ(*seen.begin(), 11);
  EXPECT_EQ(*seen.rbegin(), 28);
  // Pins one exact number, 27 for channel 3's upper field, so a reordering of the fields is
  // caught.
  EXPECT_EQ(LimitFieldsOf(3).Upper, 27);
}

}  // namespace
