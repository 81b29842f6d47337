// The kill test's judge must itself tell a sound log from a damaged one.
#include "proof/log_check.h"

#include <gtest/gtest.h>

#include "files/log_file.h"
#include "frame/date_time.h"

namespace {

double March5() { return ToDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 0))); }

QByteArray Header() { return HeaderLines(March5(), QStringLiteral("56")); }

QByteArray Row(int number, const char* second, const char* letter = "N\r\n") {
  return RowStart(number, March5() + number / 1440.0) + "+0021.0\t" + QByteArray(second) + "\t" + letter;
}

struct TCase {
  const char* Name;
  QByteArray Log;
  bool Sound;
  bool Unfinished;
  bool PieceCut;
};

TEST(LogCheck, TellsSoundLogsFromDamagedOnes) {
  const QByteArray two = Header() + Row(0, "+0022.0") + Row(1, "?0000.0");
  const TCase cases[] = {
      {"rows only", two, true, false, false},
      {"unfinished after a piece", two + RowStart(2, March5()) + "+0021.0\t", true, true, false},
      {"unfinished after the row start", two + RowStart(2, March5()), true, true, false},
      {"cut inside a value", two + RowStart(2, March5()) + "+002", true, true, true},
      {"cut inside the time", two + RowStart(2, March5()).left(17), true, true, true},
      {"cut between CR and LF", two + Row(2, "+0022.0").chopped(1), true, true, true},
      {"same number after a silent channel 1", Header() + Row(0, "+0022.0") + Row(0, "+0022.0"), true, false,
       false},
      {"a row without its line end inside", Header() + Row(0, "+0022.0").chopped(2) + Row(1, "+0022.0"),
       false, false, false},
      {"a piece written twice", Header() + Row(0, "+0022.0\t+0022.0"), false, false, false},
      {"a piece missing", Header() + RowStart(0, March5()) + "+0021.0\tN\r\n", false, false, false},
      {"a row number skipped", Header() + Row(0, "+0022.0") + Row(2, "+0022.0"), false, false, false},
      {"first row not 0", Header() + Row(1, "+0022.0"), false, false, false},
      {"a lone LF", two + "\n", false, false, false},
      {"a value in another layout", Header() + Row(0, "+0022,0"), false, false, false},
      {"a bad time", Header() + "0\t2024-03-05\t25:00:00\t+0021.0\t+0022.0\tN\r\n", false, false, false},
      {"a bad letter", Header() + Row(0, "+0022.0", "X\r\n"), false, false, false},
      {"header cut", Header().left(40), false, false, false},
  };
  for (const TCase& c : cases) {
    const TLogCheck check = CheckLog(c.Log, 2, TValueRule::Strict);
    EXPECT_EQ(check.Error.isEmpty(), c.Sound) << c.Name << ": " << check.Error.toStdString();
    if (!c.Sound) continue;
    EXPECT_EQ(check.Unfinished, c.Unfinished) << c.Name;
    EXPECT_EQ(check.PieceCut, c.PieceCut) << c.Name;
  }
}

TEST(LogCheck, CountsAndTheLenientRule) {
  const QByteArray log = Header() + Row(0, "?0000.0") + Row(1, "+0022.0");
  const TLogCheck c = CheckLog(log, 2, TValueRule::Strict);
  EXPECT_EQ(c.Rows, 2);
  EXPECT_EQ(c.Values, 4);
  EXPECT_EQ(c.Placeholders, 1);
  EXPECT_TRUE(CheckLog(QByteArray(), 2, TValueRule::Strict).Empty);
  EXPECT_TRUE(CheckLog(Header(), 2, TValueRule::Strict).HeaderOnly);
  // A meter's garbage is written as received: short fields, any bytes but control characters.
  const QByteArray garbage = Header() + RowStart(0, March5()) + "a\xF3\t\t+1.\tN\r\n";
  EXPECT_EQ(CheckLog(garbage, 3, TValueRule::Lenient).Error, QString());
  EXPECT_NE(CheckLog(garbage, 3, TValueRule::Strict).Error, QString());
}

}  // namespace
