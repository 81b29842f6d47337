#include <QThread>

#include "measuring_fixture.h"
#include "ui/chart/chart.h"

namespace {

// Runs the program for a long stretch of accelerated time against an instrument that misbehaves:
// silent, late and garbage replies at random, and the adapter pulled out and plugged in again.
class SoakTest : public MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    clock_ = std::make_unique<TAcceleratedClock>(start_, 1000.0);
    SetClock(clock_.get());
  }
  // Lets the windows work for a while; the pass for channel 1 waits for them.
  static void Run(int realMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  int CompleteRows() { return int(Log().count("\r\n")) - 3; }
};

int Passes() { return qEnvironmentVariableIntValue("THERMOLOG_SOAK_PASSES") > 0 ? qEnvironmentVariableIntValue("THERMOLOG_SOAK_PASSES") : 100000; }

TEST_F(SoakTest, ManyPassesWithFaultsEndWithAWellFormedLog) {
  TSettings s = StartSettings();
  s.ChannelCount = 9;
  for (int k = 1; k <= 9; ++k) s.LineShown[k] = true;
  StartWith({"--faults", "7:0.05:20", "--channel", "5=garbage", "--channel", "6=ramp:-40:0.01"}, s);
  ASSERT_TRUE(Connect());
  Press();
  const int rows = (Passes() + 8) / 9;
  int unplugs = 0;
  while (CompleteRows() < rows) {
    Run(200);
    // Now and then the adapter goes away for a moment.
    if (CompleteRows() > (unplugs + 1) * rows / 4 && unplugs < 3) {
      ASSERT_TRUE(sim_->Unplug());
      Run(100);
      ASSERT_TRUE(sim_->Replug());
      ++unplugs;
    }
    ASSERT_EQ(Caption(), Tr("&Suspend", "&Wstrzymaj"));
  }
  Press();  // Suspend
  Run(50);

  const QList<QByteArray> lines = Log().split('\n');
  int previous = -1, placeholders = 0, complete = 0;
  for (int i = 3; i < lines.size(); ++i) {
    if (!lines[i].endsWith('\r')) {
      EXPECT_EQ(i, lines.size() - 1) << "only the last row may be unfinished";
      continue;
    }
    const QList<QByteArray> f = lines[i].chopped(1).split('\t');
    ASSERT_EQ(f.size(), 13) << lines[i].toStdString();
    const int number = f[0].toInt();
    EXPECT_TRUE(number == previous || number == previous + 1) << number << " after " << previous;
    previous = number;
    EXPECT_EQ(f[1].size(), 10);
    EXPECT_EQ(f[2].size(), 8);
    for (int k = 3; k < 12; ++k) {
      EXPECT_LE(f[k].size(), 7);
      placeholders += f[k] == "?0000.0";
    }
    EXPECT_TRUE(f[12] == "N" || f[12] == "P" || f[12] == "K");
    ++complete;
  }
  EXPECT_GE(complete * 9, Passes());
  EXPECT_GT(placeholders, 0);                    // the faults did happen
  EXPECT_LT(placeholders, complete * 9 / 2);     // and most readings came through
  EXPECT_GT(Form1().Chart1->PointCount(1), complete / 2);
}

}  // namespace
