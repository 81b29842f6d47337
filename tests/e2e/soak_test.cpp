#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <thread>

#include "device/commands.h"
#include "measuring_fixture.h"
#include "ui/chart/chart.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The accelerated clock, but the wait for a reply keeps pace with the simulator: it lasts until the
// simulator has recorded the query and, when its faults left the reply alone, until the reply is on
// the port. So whether a reading comes through is the simulator's doing, not the machine's speed.
// Only the measurement thread calls RealFor (the program's reply wait), so it may read the port
// and the command that thread sent.
class TPacedClock : public TAcceleratedClock {
 public:
  TPacedClock(double start, double factor, const TPortState& state, const std::string& record)
      : TAcceleratedClock(start, factor),
        state_(state),
        record_(::open(record.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TPacedClock() override { ::close(record_); }

  std::chrono::nanoseconds RealFor(long long ms) override {
    if (ms == kQueryPauseMs) KeepPace();
    return TAcceleratedClock::RealFor(ms);
  }

 private:
  static constexpr auto kGiveUp = std::chrono::seconds(2);  // only a query that never left waits this long

  void KeepPace() {
    std::string sent(state_.CommandBuffer.data());
    if (!sent.ends_with('\r')) return;
    sent = sent.substr(0, sent.size() - 1) + "\\r";  // as the record writes it
    const auto giveUp = SteadyClock::now() + kGiveUp;
    std::optional<std::string> fault;
    while (!(fault = NextRecordOf(sent)) && SteadyClock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (!fault || !fault->empty()) return;
    pollfd p{state_.Port.Handle(), POLLIN, 0};
    if (p.fd >= 0) ::poll(&p, 1, int(std::chrono::milliseconds(kGiveUp).count()));
  }

  // The fault field of the next recorded command equal to `command`, skipping others (a query lost
  // while the adapter was out has none); nothing when it is not recorded yet.
  std::optional<std::string> NextRecordOf(const std::string& command) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(record_, buffer, sizeof buffer)) > 0;) unread_.append(buffer, size_t(n));
    for (size_t end; (end = unread_.find('\n')) != std::string::npos;) {
      const std::string line = unread_.substr(0, end);
      unread_.erase(0, end + 1);
      const size_t tab = line.find('\t');
      const size_t faultTab = line.find('\t', tab + 1);
      if (line.substr(tab + 1, faultTab - tab - 1) != command) continue;
      return faultTab == std::string::npos ? std::string() : line.substr(faultTab + 1);
    }
    return std::nullopt;
  }

  const TPortState& state_;
  int record_;
  std::string unread_;  // of the record, past the last whole line taken
};

// Runs the program for a long stretch of accelerated time against an instrument that misbehaves:
// silent, late and garbage replies at random, and the adapter pulled out and plugged in again.
class SoakTest : public MeasuringTest {
 protected:
  // Lets the windows work for a while; the pass for channel 1 waits for them.
  static void Run(int realMs) {
    // The event loop itself, as the program runs it: it sleeps until the next event comes.
    QEventLoop loop;
    QTimer::singleShot(realMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  int CompleteRows() { return int(Log().count("\r\n")) - 3; }

  std::unique_ptr<TPacedClock> fast_;
};

int Passes() {
  return qEnvironmentVariableIntValue("THERMOLOG_SOAK_PASSES") > 0
             ? qEnvironmentVariableIntValue("THERMOLOG_SOAK_PASSES")
             : 100000;
}

TEST_F(SoakTest, ManyPassesWithFaultsEndWithAWellFormedLog) {
  TSettings s = StartSettings();
  s.ChannelCount = 9;
  for (int k = 1; k <= 9; ++k) s.LineShown[k] = true;
  StartWith({"--faults", "7:0.05:20", "--channel", "5=garbage", "--channel", "6=ramp:-40:0.01"}, s);
  // Connecting at the fixture's pace, then measuring with pauses 100 000 times shorter: the wait for
  // a reply keeps pace with the simulator, so the pauses only need to be short.
  ASSERT_TRUE(Connect());
  fast_ = std::make_unique<TPacedClock>(clock_->Now(), 100000.0, program_.State.Port, sim_->RecordPath());
  clocks_.Use(fast_.get());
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
  ASSERT_TRUE(WaitUntil([&] { return Form1().OpenComm->text() == Tr("&Resume", "&Wznów"); }));

  const QList<QByteArray> lines = Log().split('\n');
  int previous = -1, placeholders = 0, complete = 0, channel1Values = 0;
  std::array<int, 12> lastPlaceholder{}, lastValue{};  // row index per field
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
      const bool placeholder = f[k] == "?0000.0";
      placeholders += placeholder;
      (placeholder ? lastPlaceholder : lastValue)[size_t(k)] = i;
    }
    channel1Values += f[3] != "?0000.0";
    EXPECT_TRUE(f[12] == "N" || f[12] == "P" || f[12] == "K");
    ++complete;
  }
  EXPECT_GE(complete * 9, Passes());

  // Every reading that did not come has a cause the simulator recorded: a fault it injected, or a
  // query that never reached it while the adapter was out.
  int faults = 0, queries = 0;
  for (const TSimRecord& r : sim_->Records()) {
    queries += r.Command.ends_with("t?\\r");
    faults += !r.Fault.empty();
  }
  const int passes = complete * 9 + 9;  // the unfinished row's passes included
  EXPECT_GT(placeholders, 0);           // the faults did happen
  EXPECT_GT(faults, 0);
  EXPECT_LE(placeholders, faults + std::max(0, passes - queries))
      << faults << " faults, " << passes << " passes, " << queries << " queries recorded";
  // And measuring came back after each of them: no channel ends in a run of missing readings.
  for (int k = 3; k < 12; ++k)
    EXPECT_TRUE(lastValue[size_t(k)] > lastPlaceholder[size_t(k)] ||
                lastPlaceholder[size_t(k)] >= lines.size() - 3)
        << "channel " << k - 2 << " has not come back since row " << lastPlaceholder[size_t(k)];
  // Every reading logged is on the chart (its last passes may still be on their way there).
  EXPECT_TRUE(WaitUntil([&] { return Form1().Chart1->PointCount(1) >= channel1Values; }))
      << Form1().Chart1->PointCount(1) << " points, " << channel1Values << " readings logged";
}

}  // namespace
