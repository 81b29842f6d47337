#include <QSlider>

#include "device/commands.h"
#include "files/log_file.h"
#include "files/log_replay.h"
#include "measuring_fixture.h"
#include "ui/settings_window.h"

namespace {

// The number of channels changed while measuring, during the pause at the end of a pass. The simulator's
// channel k always reads 20 + k, so a value in the wrong column shows which meter was asked.
struct CountCase {
  const char* name;
  int from;
  int to;
  int heldAt;                  // the channel due next when the count changes
  std::vector<int> asked;      // the channels asked, pass by pass, from Measure on
  std::vector<int> rowFields;  // the value fields of the first rows
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ChannelCountTest : public MeasuringTest, public ::testing::WithParamInterface<CountCase> {
 protected:
  // The channel each query reached: its address on the addressed chain, the switch's position on
  // the switched chain (channel 1 from the wake-up on).
  std::vector<int> Asked(size_t from) {
    const std::vector<std::string> c = sim_->Commands();
    std::vector<int> asked;
    int position = 1;
    for (size_t i = from; i < c.size(); ++i) {
      const std::string& command = c[i];
      if (command.size() == 7 && command.compare(0, 3, "02K") == 0) position = command[4] - '0';
      if (command.size() == 6 && command.compare(2, 4, "t?\\r") == 0)
        asked.push_back(Edition().AddressedMeters ? command[1] - '0' : position);
    }
    return asked;
  }
};

TEST_P(ChannelCountTest, EveryValueStaysInItsChannelsColumnAndEveryLineIsAWholeRow) {
  const CountCase& c = GetParam();
  TSettings settings = StartSettings();
  settings.ChannelCount = c.from;
  StartWith({}, settings);
  ASSERT_TRUE(Connect());
  const size_t connect = Edition().AddressedMeters ? 1 : 3;
  ASSERT_TRUE(sim_->WaitForRecords(connect));
  // The 500 ms pause at the end of a pass, the channel due next already chosen.
  clock_->HoldAt([this, held = c.heldAt](long long ms) {
    return ms == kSwitchPauseMs && program_.State.Cycle.CurrentChannel == held;
  });
  Press();
  ASSERT_TRUE(WaitUntil([this] { return clock_->Held(); }));
  Find<QSlider>(Form3(), "TrackBar1")->setValue(c.to);
  clock_->Release();
  ASSERT_TRUE(WaitUntil(
      [&] { return Asked(connect).size() >= c.asked.size() && size_t(Rows().size()) >= c.rowFields.size(); },
      60000))
      << ::testing::PrintToString(Asked(connect)) << "\n"
      << Log().constData();
  program_.Measuring->Shutdown();

  std::vector<int> asked = Asked(connect);
  asked.resize(c.asked.size());
  EXPECT_EQ(asked, c.asked);

  // A meter may miss its pause when the machine is busy: its field then holds the placeholder, and
  // a row whose channel 1 missed it keeps the row number for the next row.
  const QList<QByteArray> rows = Rows();
  int number = 0;
  std::vector<unsigned> answered;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const QList<QByteArray> f = rows[r].split('\t');
    const int fields = int(f.size()) - 4;
    EXPECT_EQ(fields, size_t(r) < c.rowFields.size() ? c.rowFields[size_t(r)] : c.to) << rows[r].constData();
    EXPECT_EQ(f[0], QByteArray::number(number)) << rows[r].constData();
    answered.push_back(0);
    for (int k = 1; k <= fields; ++k) {
      if (f[2 + k] == "?0000.0") continue;
      EXPECT_EQ(f[2 + k], QByteArray("+00") + QByteArray::number(20 + k) + ".0") << rows[r].constData();
      answered.back() |= 1u << (k - 1);
    }
    EXPECT_EQ(f.last(), "N") << rows[r].constData();
    if (answered.back() & 1u) ++number;
  }

  // File > Open reads every line back as a row of its own.
  std::vector<TReplayRow> replayed;
  const TReplayResult result = ReplayLogFile(
      Path(QString::fromLatin1(kDefaultLogName)), [] {},
      [&](const TReplayRow& row) { replayed.push_back(row); });
  EXPECT_EQ(result.Error, QString());
  ASSERT_GE(replayed.size(), answered.size());
  for (size_t r = 0; r < answered.size(); ++r) {
    EXPECT_EQ(replayed[r].Fields, answered[r]) << r;
    for (int k = 1; k <= 9; ++k) {
      if (answered[r] & (1u << (k - 1))) {
        EXPECT_EQ(replayed[r].Y[size_t(k - 1)], 20 + k) << r;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChannelCountTest,
    ::testing::Values(CountCase{"LoweredBelowTheChannelDue", 4, 2, 3, {1, 2, 1, 2, 1, 2}, {2, 2, 2}},
                      CountCase{"LoweredToOneBeforeTheLastChannel", 4, 1, 4, {1, 2, 3, 1, 1, 1}, {3, 1, 1}},
                      CountCase{"LoweredToTheChannelDue", 4, 2, 2, {1, 2, 1, 2}, {2, 2}},
                      CountCase{"RaisedAfterTheRowsEnd", 2, 3, 3, {1, 2, 1, 2, 3, 1, 2, 3}, {2, 3, 3}},
                      CountCase{"RaisedInTheMiddleOfARow", 2, 4, 2, {1, 2, 3, 4, 1, 2, 3, 4}, {4, 4}}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

}  // namespace
