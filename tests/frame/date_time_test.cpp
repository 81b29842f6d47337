/*
 * Checks the day-count time value, which is whole days from 30 December 1899 plus a fraction for
 * the time of day. It also checks the date and time texts made from that value, and the strict
 * parser for time-of-day text.
 */
#include <gtest/gtest.h>

#include "frame/date_time.h"

namespace {

TEST(DateTime, CountsDaysFrom1899) {
  EXPECT_DOUBLE_EQ(ToDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
  // 1 January 1900 is two days after the zero day, and noon adds half a day: 2 + 0.5 = 2.5.
  EXPECT_DOUBLE_EQ(ToDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
  const double d = ToDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 2)));
  EXPECT_EQ(DateText(d), QStringLiteral("2024-03-05"));
  EXPECT_EQ(TimeText(d), QStringLiteral("10:15:02"));
  EXPECT_EQ(FromDateTime(d), QDateTime(QDate(2024, 3, 5), QTime(10, 15, 2)));
}

TEST(DateTime, TextsNearMidnightStayOnOneDay) {
  // 23:59:59.999 must not round up into the next day's date or into a time of 24:00:00.
  const double justBefore = ToDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 999)));
  EXPECT_EQ(DateText(justBefore), QStringLiteral("2024-03-05"));
  EXPECT_EQ(TimeText(justBefore), QStringLiteral("23:59:59"));
}

TEST(DateTime, ParsesTimesOfDay) {
  double t = -1;
  ASSERT_TRUE(ParseTimeOfDay(QStringLiteral("23:59:40"), &t));
  // 23:59:40 is 86380 of 86400 seconds, about 0.99977 of a day; 00:00:36 below is 36 seconds,
  // about 0.00042.
  EXPECT_NEAR(t, 0.99977, 1e-5);
  ASSERT_TRUE(ParseTimeOfDay(QStringLiteral("00:00:36"), &t));
  EXPECT_NEAR(t, 0.00042, 1e-5);
  for (const char* bad : {"24:00:00", "12:60:00", "1\t:00:00", "ab:cd:ef", "\t10:15:0", "12:00", "", "12:00:00:00"})
    EXPECT_FALSE(ParseTimeOfDay(QString::fromUtf8(bad), &t)) << bad;
}

}  // namespace
