// thermolog-sim as a process on a real pseudo-terminal, driven through the transport.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>

#include "device/commands.h"
#include "device/port_resolver.h"
#include "device/serial_port.h"
#include "frame/clock.h"
#include "pty_pair.h"
#include "support/simulator.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Opens the simulator's link as port 1 of a fresh state.
class SimPort {
 public:
  explicit SimPort(const TSimulator& sim) : State(SingleDeviceResolver(1, sim.LinkPath())) {
    OpenPort(State, 1);
  }
  ~SimPort() { CloseAllPorts(State); }
  TSendResult Send(const char* command) {
    PutCommand(State, command);
    return SendCommand(State);
  }
  // The reply to `query`: sends it and takes `length` bytes once they all arrived.
  std::string Ask(const char* query, int length) {
    if (Send(query) != TSendResult::Sent) return "<not sent>";
    if (!WaitForWaiting(State.Port.Handle(), length, 3000)) return "<no reply>";
    State.ReplyBuffer.fill(0);
    ReadAvailable(State, kBufferSize);
    return std::string(State.ReplyBuffer.data(), size_t(length));
  }
  TPortState State;
};

TEST(Simulator, AddressedChainAnswersInEachFamily) {
  const struct {
    const char* Family;
    const char* One;
    const char* Two;
    const char* Nine;
  } cases[] = {{"A", "+0021.0\r", "-0003.5\r", "+0029.0\r"},
               {"B", "+00210\r", "-00035\r", "+00290\r"},
               {"C", " +0021.0\r", " -0003.5\r", " +0029.0\r"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Family);
    TSimulator sim({"--chain", "addressed", "--family", c.Family, "--channel", "2=const:-3.5"});
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    SimPort port(sim);
    ASSERT_TRUE(PortIsOpen(port.State)) << LastPortError(port.State);
    EXPECT_EQ(port.Ask(QueryFor(1), int(std::strlen(c.One))), c.One);
    EXPECT_EQ(port.Ask(QueryFor(2), int(std::strlen(c.Two))), c.Two);
    EXPECT_EQ(port.Ask(QueryFor(9), int(std::strlen(c.Nine))), c.Nine);
    EXPECT_EQ(Waiting(port.State.Port.Handle()), 0);
  }
}

TEST(Simulator, SwitchedChainAnswersTheSelectedChannelOnly) {
  TSimulator sim({"--chain", "switched", "--channel", "5=const:81.2"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  SimPort port(sim);
  ASSERT_TRUE(PortIsOpen(port.State));
  EXPECT_EQ(port.Send(kWakeUpCommand), TSendResult::Sent);
  EXPECT_EQ(port.Ask(kIdentifyCommand, 8), "+0021.0\r");
  for (const char* ignored : {kIdentifiedCommand, kAlarmOnCommand, kAlarmOffCommand, QueryFor(2)})
    EXPECT_EQ(port.Send(ignored), TSendResult::Sent);
  EXPECT_EQ(port.Send(SwitchFor(5)), TSendResult::Sent);
  // Had any of the commands above been answered, its bytes would come before these.
  EXPECT_EQ(port.Ask(QueryFor(1), 8), "+0081.2\r");
  ASSERT_TRUE(sim.WaitForRecords(8));
  EXPECT_EQ(Waiting(port.State.Port.Handle()), 0);
}

TEST(Simulator, SilentAndLateChannels) {
  TSimulator sim({"--channel", "1=silent", "--channel", "2=late:1000"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  SimPort port(sim);
  EXPECT_EQ(port.Send(QueryFor(1)), TSendResult::Sent);
  EXPECT_EQ(port.Ask(QueryFor(3), 8), "+0023.0\r");  // nothing of channel 1 came before it

  const auto start = SteadyClock::now();
  EXPECT_EQ(port.Send(QueryFor(2)), TSendResult::Sent);
  ASSERT_TRUE(sim.WaitForRecords(3));
  EXPECT_EQ(Waiting(port.State.Port.Handle()), 0) << "a late reply came at once";
  ASSERT_TRUE(WaitForWaiting(port.State.Port.Handle(), 8, 5000));
  EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(ReadAvailable(port.State, kBufferSize));
  EXPECT_EQ(std::string(port.State.ReplyBuffer.data(), 8), "+0022.0\r");
}

TEST(Simulator, RecordsEveryCommandExactlyWithItsTime) {
  TSimulator sim({"--chain", "switched"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  SimPort port(sim);
  ASSERT_EQ(port.Send(kWakeUpCommand), TSendResult::Sent);
  ASSERT_TRUE(sim.WaitForRecords(1));  // so the pause lies whole between the two records
  SleepMs(SystemClock(), 200);
  ASSERT_EQ(port.Send(kIdentifyCommand), TSendResult::Sent);
  ASSERT_EQ(port.Send(kIdentifiedCommand), TSendResult::Sent);
  PutCommand(port.State, "01t?\r");
  ASSERT_TRUE(WriteCommand(port.State, 6));  // the zero byte too, as a faulty sender would
  ASSERT_EQ(port.Send(SwitchFor(4)), TSendResult::Sent);
  ASSERT_TRUE(sim.WaitForRecords(5));
  const std::vector<std::string> expected = {"02k01\\r", "01t?\\r", "01A+0001\\r", "01t?\\r",
                                             "\\x0002K04\\r"};
  EXPECT_EQ(sim.Commands(), expected);
  const auto records = sim.Records();
  ASSERT_EQ(records.size(), 5u);
  // Milliseconds of real time: the 200 ms pause is seen whole, and a record in another unit would
  // be 1000 times off (the upper bound leaves a slow machine all the time it needs).
  EXPECT_GE(records[1].Ms - records[0].Ms, 195.0);
  EXPECT_LT(records[1].Ms - records[0].Ms, 60000.0);
  for (size_t i = 1; i < records.size(); ++i) EXPECT_LE(records[i - 1].Ms, records[i].Ms) << i;
}

// The record names each fault, and a command without one is recorded only once its reply is on
// the line: what a test that keeps pace with the simulator relies on.
TEST(Simulator, RecordsFaultsAndAnsweredCommandsAfterTheirReply) {
  TSimulator sim({"--faults", "3:0.5:60000"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  SimPort port(sim);
  const int fd = port.State.Port.Handle();
  std::set<std::string> faults;
  for (size_t i = 0; i < 40; ++i) {
    ASSERT_EQ(port.Send(QueryFor(1)), TSendResult::Sent);
    ASSERT_TRUE(sim.WaitForRecords(i + 1));
    const TSimRecord record = sim.Records()[i];
    faults.insert(record.Fault);
    if (!record.Fault.empty()) continue;
    // Sent before it was recorded: it comes (after any garbage still on its way), with no new query.
    std::string got;
    const auto giveUp = SteadyClock::now() + std::chrono::seconds(5);
    while (!got.ends_with("+0021.0\r") && SteadyClock::now() < giveUp) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[128];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, size_t(n));
    }
    EXPECT_TRUE(got.ends_with("+0021.0\r")) << i;
  }
  EXPECT_EQ(faults, (std::set<std::string>{"", "silent", "late", "garbage"}));
}

TEST(Simulator, SpeedRunsTheProfileFast) {
  TSimulator fast({"--speed", "100000", "--channel", "1=heat:20:80:600"});
  ASSERT_TRUE(fast.Ready()) << fast.Output();
  {
    SimPort port(fast);
    SleepMs(SystemClock(), 20);
    EXPECT_EQ(port.Ask(QueryFor(1), 8), "+0080.0\r");
  }
  TSimulator slow({"--channel", "1=heat:20:80:600"});
  ASSERT_TRUE(slow.Ready()) << slow.Output();
  SimPort port(slow);
  EXPECT_EQ(port.Ask(QueryFor(1), 8).substr(0, 6), "+0020.");
}

TEST(Simulator, PublishesItsLinkAndRemovesItOnExit) {
  QTemporaryDir dir;
  const std::string link = dir.filePath("ports/COM7").toStdString();
  ASSERT_EQ(::mkdir(dir.filePath("ports").toLocal8Bit().constData(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/thermolog-stale", link.c_str()), 0);  // left by an earlier run
  TSimulator sim({}, link);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  EXPECT_EQ(LinkTarget(link), sim.Device());
  EXPECT_TRUE(sim.Stop());
  EXPECT_FALSE(Exists(link));
}

TEST(Simulator, UnplugAndReplug) {
  TSimulator sim({});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  SimPort port(sim);
  ASSERT_TRUE(PortIsOpen(port.State));

  ASSERT_TRUE(sim.Unplug());
  EXPECT_FALSE(Exists(sim.LinkPath()));
  EXPECT_TRUE(PortVanished(port.State));
  EXPECT_EQ(port.Send(QueryFor(1)), TSendResult::Vanished);
  EXPECT_FALSE(ReopenPort(port.State));

  ASSERT_TRUE(sim.Replug());
  EXPECT_EQ(LinkTarget(sim.LinkPath()), sim.Device());
  ASSERT_TRUE(ReopenPort(port.State)) << LastPortError(port.State);
  EXPECT_EQ(port.Ask(QueryFor(1), 8), "+0021.0\r");
}

}  // namespace
