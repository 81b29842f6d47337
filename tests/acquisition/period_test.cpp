/*
 * Tests the period arithmetic. PeriodPartMs turns minute and second texts into milliseconds, and
 * PeriodWaitMs subtracts 4200 ms of passes per channel and never goes below 0. DelayText adds 2 or
 * 4 seconds.
 */
#include <gtest/gtest.h>

#include "acquisition/period.h"

namespace {

TEST(Period, WaitAfterTheLastChannel) {
  struct Case {
    const char* minutes;
    const char* seconds;
    int channels;
    long long wait;
  } cases[] = {
      {"1", "", 4, 60000 - 4 * 4200},  {"0", "0", 4, 0},       {"", "", 1, 0},
      {"", "10", 4, 0},                {"", "17", 4, 200},     {"", "16", 4, 0},  // 16.8 s of passes
      {"abc", "30", 1, 30000 - 4200},  {"1.5", "", 1, 0},      {"-3", "", 1, 0},
      {"2", "30", 9, 150000 - 9 * 4200},
      {"2", "-30", 1, 85800},          {"-1", "90", 1, 25800}, {"1", "-50", 4, 0},  // negatives add up
      {"", "-5", 1, 0},                {"-2147483648", "2147483647", 1, 0},
  };
  // For example, "" minutes with "17" seconds on 4 channels gives 17000 − 16800 = 200. With "16"
  // seconds the result would be negative, so it is 0.
  for (const auto& c : cases) {
    const long long m = PeriodPartMs(QString::fromLatin1(c.minutes), 60000);
    const long long s = PeriodPartMs(QString::fromLatin1(c.seconds), 1000);
    EXPECT_EQ(PeriodWaitMs(m, s, c.channels), c.wait) << c.minutes << " min " << c.seconds << " s";
  }
}

// One minute more than the cap still succeeds. The 2147483647-minute text is clamped to
// kLongestWaitMs.
TEST(Period, LargeMinuteValuesNeitherOverflowNorWaitForever) {
  // 40 000 minutes x 60 000 does not fit 32 bits; the wait is bounded by a month.
  const long long m = PeriodPartMs(QStringLiteral("40000"), 60000);
  EXPECT_EQ(m, 40000LL * 60000);
  EXPECT_EQ(PeriodWaitMs(m, 0, 1), 40000LL * 60000 - 4200);
  EXPECT_EQ(PeriodPartMs(QStringLiteral("2147483647"), 60000), kLongestWaitMs);
  EXPECT_EQ(PeriodWaitMs(kLongestWaitMs, kLongestWaitMs, 1), kLongestWaitMs);
}

// With the flag true the text is 2 s more than the given count; with it false, 4 s more.
TEST(Period, DelayText) {
  EXPECT_EQ(DelayText(0, true), QStringLiteral("2 s"));
  EXPECT_EQ(DelayText(0, false), QStringLiteral("4 s"));
  EXPECT_EQ(DelayText(26, true), QStringLiteral("28 s"));
  EXPECT_EQ(DelayText(26, false), QStringLiteral("30 s"));
}

}  // namespace
