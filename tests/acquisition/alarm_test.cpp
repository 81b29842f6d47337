#include <gtest/gtest.h>

#include "acquisition/alarm.h"

namespace {

TEST(Alarm, ChecksTheBandUpperLimitFirst) {
  struct Case {
    double value;
    bool on;
    const char* high;
    const char* low;
    TAlarmLevel level;
  } cases[] = {
      {25.0, true, "25", "22", TAlarmLevel::High},    // equal to the upper limit
      {22.0, true, "25", "22", TAlarmLevel::Low},     // equal to the lower limit
      {23.5, true, "25", "22", TAlarmLevel::Inside},
      {99.0, false, "25", "22", TAlarmLevel::Inside},  // alarm off
      {35.0, true, "30", "40", TAlarmLevel::High},    // inverted band: too high wins
      {0.0, true, "", "", TAlarmLevel::High},         // empty limits read as 0
      {-1.0, true, "", "-5", TAlarmLevel::Inside},
      {21.0, true, "2e1", "1,5", TAlarmLevel::High},  // lenient: "1,5" reads as 1
  };
  for (const auto& c : cases) {
    const TAlarmCheck r = CheckAlarm(c.value, c.on, QString::fromLatin1(c.high), QString::fromLatin1(c.low));
    EXPECT_EQ(r.Level, c.level) << c.value << " " << c.high << "/" << c.low;
  }
  EXPECT_EQ(CheckAlarm(0, false, QStringLiteral("25.5"), QStringLiteral("1,5")).High, 25.5);
  EXPECT_EQ(CheckAlarm(0, false, QStringLiteral("25.5"), QStringLiteral("1,5")).Low, 1.0);
}

}  // namespace
