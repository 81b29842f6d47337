/*
 * Exercises the serial transport against a real pseudo-terminal. OpenPort resolves a port number
 * through the state's resolver, sets up the line and locks it. PutCommand stages text that
 * SendCommand or WriteCommand puts on the line, and ReadAvailable copies whatever has arrived into
 * the reply buffer without waiting. Each test gets a fresh temporary folder, pseudo-terminal and
 * TPortState, and TearDown closes every port the state opened. Further tests cover refused opens,
 * descriptor numbers, a vanished device and ReopenPort reaching a replugged device through the
 * remembered path.
 */
#include "device/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <string>

#include "device/commands.h"
#include "device/port_resolver.h"
#include "pty_pair.h"

namespace {

using namespace std::string_literals;
using SteadyClock = std::chrono::steady_clock;

// CPU time used by this thread alone, in ms, to tell sleeping pauses from busy waiting.
double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double MsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Port 1 is a pseudo-terminal; 2 names no device file, 3 a regular file, 4 a folder; others nothing.
class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.filePath("plain-file").toStdString();
    ::close(::open(file_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  // The devices of the port numbers above, for every port state of a test.
  TPortResolver Devices() {
    // The lambda captures this and reads the members at call time, so file_ is already set by
    // SetUp when OpenPort asks.
    return [this](int n) -> std::string {
      switch (n) {
        case 1:
          return pty_.Device;
        case 2:
          return dir_.filePath("no-such-tty").toStdString();
        case 3:
          return file_;
        case 4:
          return dir_.path().toStdString();
        default:
          return {};
      }
    };
  }
  // Runs before the members are destroyed, so ports close while the pseudo-terminal still exists.
  void TearDown() override { CloseAllPorts(state_); }
  void OpenPty() {
    OpenPort(state_, 1);
    ASSERT_TRUE(PortIsOpen(state_)) << LastPortError(state_);
  }
  std::array<char, kBufferSize> Filled(char c) {
    std::array<char, kBufferSize> buffer;
    buffer.fill(c);
    return buffer;
  }

  QTemporaryDir dir_;
  std::string file_;
  TPtyPair pty_;
  // Declared after pty_ and file_, so the resolver's captures point at members that already exist.
  TPortState state_{Devices()};
};

TEST_F(Transport, OpenGivesTheInstrumentsLineSettings) {
  termios wrong{};
  ASSERT_EQ(::tcgetattr(pty_.Slave, &wrong), 0);
  // The slave is first given wrong settings, to show that OpenPort replaces them all.
  wrong.c_cflag |= PARENB | CSTOPB | CRTSCTS;
  wrong.c_iflag |= IXON | IXOFF;
  wrong.c_lflag |= ICANON | ECHO;
  ::cfsetspeed(&wrong, B9600);
  ASSERT_EQ(::tcsetattr(pty_.Slave, TCSANOW, &wrong), 0);

  OpenPty();
  const int fd = state_.Port.Handle();
  EXPECT_GE(fd, 3);
  EXPECT_EQ(OpenDevicePath(state_), pty_.Device);
  EXPECT_EQ(OpenPortNumber(state_), 1);
  termios tio{};
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  // The expected line is 2400 baud, 8 data bits, no parity, one stop bit, no flow control, raw
  // input and output, and close-on-exec.
  EXPECT_EQ(::cfgetospeed(&tio), speed_t(B2400));
  EXPECT_EQ(::cfgetispeed(&tio), speed_t(B2400));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_FALSE(PortVanished(state_));
}

TEST_F(Transport, EveryCommandGoesOnTheLineExactly) {
  OpenPty();
  std::vector<const char*> commands = {kWakeUpCommand, kIdentifyCommand, kIdentifiedCommand, kAlarmOnCommand,
                                       kAlarmOffCommand};
  for (int n = 1; n <= 9; ++n) {
    commands.push_back(QueryFor(n));
    commands.push_back(SwitchFor(n));
  }
  std::string expected;
  for (const char* command : commands) {
    state_.CommandBuffer.fill('Z');  // stale bytes behind the zero must stay off the line
    PutCommand(state_, command);
    ASSERT_EQ(SendCommand(state_), TSendResult::Sent) << command;
    expected += command;
  }
  // Asks for one byte more than expected with a short timeout, so any extra byte, such as a zero
  // or a newline, would show up.
  const std::string line = ReadLine(pty_.Master, expected.size() + 1, 300);
  EXPECT_EQ(line, expected);
  EXPECT_EQ(line.find('\0'), std::string::npos);
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST_F(Transport, EmptyCommandWritesNothingAndReturns) {
  OpenPty();
  state_.CommandBuffer.fill(0);
  // An all-zero command buffer counts as sent and writes nothing, and so does writing 0 bytes; the
  // next read then holds only the later command.
  EXPECT_EQ(SendCommand(state_), TSendResult::Sent);
  EXPECT_TRUE(WriteCommand(state_, 0));
  PutCommand(state_, "01t?\r");
  ASSERT_EQ(SendCommand(state_), TSendResult::Sent);
  EXPECT_EQ(ReadLine(pty_.Master, 6, 300), "01t?\r");
}

TEST_F(Transport, WriteCommandWritesTheFirstBytes) {
  OpenPty();
  PutCommand(state_, "01B+2000\r");
  // Writes just the first 3 bytes; reading up to 4 shows that nothing more followed.
  EXPECT_TRUE(WriteCommand(state_, 3));
  EXPECT_EQ(ReadLine(pty_.Master, 4, 300), "01B");
}

TEST_F(Transport, ReadAvailableTakesWhatArrivedAndLeavesTheRest) {
  OpenPty();
  const int fd = state_.Port.Handle();
  state_.ReplyBuffer = Filled('R');
  WriteAll(pty_.Master, "+0023.5\r");
  ASSERT_TRUE(WaitForWaiting(fd, 8));
  // Only the 8 bytes that arrived are overwritten, and the rest of the 'R' filling stays.
  EXPECT_TRUE(ReadAvailable(state_, 65));
  std::array<char, kBufferSize> expected = Filled('R');
  std::memcpy(expected.data(), "+0023.5\r", 8);
  EXPECT_EQ(state_.ReplyBuffer, expected);

  // Nothing waiting now: false, and the buffer stays as it is.
  EXPECT_FALSE(ReadAvailable(state_, 65));
  EXPECT_EQ(state_.ReplyBuffer, expected);
}

TEST_F(Transport, MoreThan65BytesAreTakenIn65ByteSteps) {
  OpenPty();
  const int fd = state_.Port.Handle();
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += char(i);  // zero bytes among them: nothing stops at them
  state_.ReplyBuffer = Filled('R');
  WriteAll(pty_.Master, bytes);
  ASSERT_TRUE(WaitForWaiting(fd, 100));

  // The first call takes 65 of the 100 bytes and leaves 35 waiting.
  EXPECT_TRUE(ReadAvailable(state_, 65));
  EXPECT_EQ(std::string(state_.ReplyBuffer.data(), 65), bytes.substr(0, 65));
  EXPECT_EQ(Waiting(fd), 35);

  EXPECT_TRUE(ReadAvailable(state_, 65));
  // The second call overwrites only the first 35 bytes, so bytes 35 to 64 still hold the first
  // read.
  EXPECT_EQ(std::string(state_.ReplyBuffer.data(), 35), bytes.substr(65));
  EXPECT_EQ(std::string(state_.ReplyBuffer.data() + 35, 30), bytes.substr(35, 30));  // from the first read

  EXPECT_FALSE(ReadAvailable(state_, 65));
}

TEST_F(Transport, ReadAvailableTakesAtMostMax) {
  OpenPty();
  WriteAll(pty_.Master, "+0023.5\r");
  ASSERT_TRUE(WaitForWaiting(state_.Port.Handle(), 8));
  state_.ReplyBuffer = Filled('R');
  // At most 3 bytes are taken, "+00", and 8 - 3 = 5 stay waiting.
  EXPECT_TRUE(ReadAvailable(state_, 3));
  EXPECT_EQ(std::string(state_.ReplyBuffer.data(), 4), "+00R");
  EXPECT_EQ(Waiting(state_.Port.Handle()), 5);
}

TEST_F(Transport, ReadAvailableNeverWaits) {
  OpenPty();
  const auto start = SteadyClock::now();
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(ReadAvailable(state_, 65));
  // Not a speed goal: a read that waited for a reply would take seconds, this takes microseconds.
  EXPECT_LT(MsSince(start), 500.0);
}

TEST_F(Transport, PortsWithoutAUsableDeviceFailAtOnce) {
  // Port 2 names a missing file, 3 a regular file and 4 a folder, while 7, 0 and 300 resolve to
  // nothing. Each must fail without hanging, leave an error text, and make sending and reading
  // refuse.
  for (int n : {2, 3, 4, 7, 0, 300}) {
    SCOPED_TRACE(n);
    TPortState state(Devices());
    const auto start = SteadyClock::now();
    OpenPort(state, n);
    EXPECT_EQ(state.Port.Handle(), kInvalidPort);
    EXPECT_FALSE(PortIsOpen(state));
    EXPECT_NE(LastPortError(state), "");
    EXPECT_LT(MsSince(start), 1000.0);  // a hang check, not a speed goal
    EXPECT_EQ(SendCommand(state), TSendResult::Failed);
    EXPECT_FALSE(ReadAvailable(state, 65));
  }
}

TEST_F(Transport, PortOpenInThisProgramFailsLikeAMissingOne) {
  OpenPty();
  TPortState other(Devices());
  // A second state opening the same device is refused while the first holds it.
  OpenPort(other, 1);
  EXPECT_EQ(other.Port.Handle(), kInvalidPort);

  // The same state opening again: refused too, and the port it holds stays usable until closed.
  const int held = state_.Port.Handle();
  OpenPort(state_, 1);
  EXPECT_EQ(state_.Port.Handle(), kInvalidPort);
  // F_GETFD fails only on a closed descriptor, so the refused reopen left the held port open and
  // CloseAllPorts closed it later.
  EXPECT_NE(::fcntl(held, F_GETFD), -1);
  CloseAllPorts(state_);
  EXPECT_EQ(::fcntl(held, F_GETFD), -1);

  // With the port released, the other state can now open it.
  OpenPort(other, 1);
  EXPECT_TRUE(PortIsOpen(other)) << LastPortError(other);
  ClosePort(other);
}

TEST_F(Transport, PortLockedByAnotherDescriptorFails) {
  const int locker = ::open(pty_.Device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(locker, 0);
  // An exclusive flock held on another descriptor makes OpenPort refuse.
  ASSERT_EQ(::flock(locker, LOCK_EX | LOCK_NB), 0);
  OpenPort(state_, 1);
  EXPECT_EQ(state_.Port.Handle(), kInvalidPort);
  ::close(locker);
  // Once the lock is dropped, opening succeeds.
  OpenPty();
}

TEST_F(Transport, PortLockedByAnotherProcessFails) {
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child signals 'y' on the ready pipe once it holds the lock, then waits until the parent
  // closes the release pipe.
  if (child == 0) {  // holds the port like another serial program would
    ::close(release[1]);
    ::close(ready[0]);
    const int fd = ::open(pty_.Device.c_str(), O_RDWR | O_NOCTTY);
    const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
    char c;
    n = ::read(release[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  // Opened while the child still holds the lock, so it must be refused.
  OpenPort(state_, 1);
  EXPECT_EQ(state_.Port.Handle(), kInvalidPort);
  ::close(release[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  OpenPty();
}

TEST_F(Transport, PortDescriptorIsNeverAStandardStream) {
  // Descriptor 0 is freed first; open takes the lowest free number, so OpenPort has to move its
  // descriptor to 3 or higher and leave 0 free.
  const int saved = ::dup(0);
  ASSERT_GE(saved, 0);
  ::close(0);
  OpenPort(state_, 1);
  const int fd = state_.Port.Handle();
  const bool zeroStillFree = ::fcntl(0, F_GETFD) == -1;
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_GE(fd, 3);
  EXPECT_TRUE(zeroStillFree);
  EXPECT_TRUE(PortIsOpen(state_));
}

TEST_F(Transport, ClosedPortIsNeverUsedAgain) {
  OpenPty();
  const int old = state_.Port.Handle();
  ClosePort(state_);
  // ClosePort keeps the old number in the handle but marks the state closed.
  EXPECT_EQ(state_.Port.Handle(), old);  // keeps its value
  EXPECT_FALSE(PortIsOpen(state_));

  // The process reuses the number for an unrelated file: nothing may reach that file.
  const std::string path = dir_.filePath("unrelated").toStdString();
  const int unrelated = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  ASSERT_GE(unrelated, 0);
  // That number now belongs to an unrelated file. Sending, writing and reading must all refuse,
  // ClosePort must not close it, and the file must stay empty.
  ASSERT_EQ(::dup2(unrelated, old), old);
  PutCommand(state_, "01t?\r");
  EXPECT_EQ(SendCommand(state_), TSendResult::Failed);
  EXPECT_FALSE(WriteCommand(state_, 5));
  EXPECT_FALSE(ReadAvailable(state_, 65));
  EXPECT_FALSE(PortVanished(state_));
  ClosePort(state_);
  EXPECT_NE(::fcntl(old, F_GETFD), -1) << "closed a descriptor it did not open";
  struct stat st {};
  ASSERT_EQ(::fstat(old, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  ::close(old);
  ::close(unrelated);
}

TEST_F(Transport, SendGivesUpOnAVanishedPortWithoutSpinning) {
  OpenPty();
  // Closing the master makes the slave side report that the device is gone.
  pty_.CloseMaster();
  EXPECT_TRUE(PortVanished(state_));
  PutCommand(state_, "01t?\r");
  const auto start = SteadyClock::now();
  const double cpuStart = ThreadCpuMs();
  // SendCommand retries kSendAttempts times with kSendRetryPauseMs between attempts and returns
  // Vanished. Under the wall time checked below, the thread must use less than a quarter of it on
  // the CPU.
  EXPECT_EQ(SendCommand(state_), TSendResult::Vanished);
  const double cpu = ThreadCpuMs() - cpuStart;
  const double wall = MsSince(start);
  EXPECT_LT(wall, kSendBoundMs + 1000.0);
  // The pauses between attempts sleep: the thread spends a small part of the time on the CPU.
  EXPECT_GE(wall, (kSendAttempts - 1) * kSendRetryPauseMs * 0.9);
  EXPECT_LT(cpu, wall / 4) << "cpu " << cpu << " ms of " << wall << " ms";
  EXPECT_EQ(LastPortError(state_), std::strerror(EIO));
  EXPECT_FALSE(WriteCommand(state_, 5));
  EXPECT_FALSE(ReadAvailable(state_, 65));
}

TEST_F(Transport, NeverOpenedStateSendsNothing) {
  // A state built without a resolver and never opened has no path, so sending, reading and
  // reopening all fail.
  TPortState fresh;
  PutCommand(fresh, "01t?\r");
  EXPECT_EQ(SendCommand(fresh), TSendResult::Failed);
  EXPECT_FALSE(ReadAvailable(fresh, 65));
  EXPECT_EQ(OpenDevicePath(fresh), "");
  EXPECT_FALSE(ReopenPort(fresh));
}

// Publishes `target` at `link` the way the simulator and udev do: a new link renamed over the old.
void Relink(const std::string& link, const std::string& target) {
  const std::string temporary = link + ".new";
  ASSERT_EQ(::symlink(target.c_str(), temporary.c_str()), 0);
  // rename replaces the old link in one step, so the link never goes missing between the old
  // target and the new one.
  ASSERT_EQ(::rename(temporary.c_str(), link.c_str()), 0);
}

TEST(Reopen, SameLinkReachesTheReplugedDevice) {
  QTemporaryDir dir;
  const std::string link = dir.filePath("COM1").toStdString();
  auto first = std::make_unique<TPtyPair>();
  Relink(link, first->Device);
  bool resolverGone = false;
  // The resolver gives the link only for port 1, and only until resolverGone is set.
  TPortState state([&](int n) { return n == 1 && !resolverGone ? link : std::string(); });
  OpenPort(state, 1);
  ASSERT_TRUE(PortIsOpen(state));
  EXPECT_EQ(OpenDevicePath(state), link);

  first->CloseMaster();  // unplugged
  ::unlink(link.c_str());
  PutCommand(state, "01t?\r");
  // With the master closed and the link gone, sending reports Vanished and the handle becomes
  // invalid.
  EXPECT_EQ(SendCommand(state), TSendResult::Vanished);
  EXPECT_FALSE(ReopenPort(state));  // not back yet
  EXPECT_EQ(state.Port.Handle(), kInvalidPort);

  TPtyPair second;
  Relink(link, second.Device);
  resolverGone = true;  // the remembered path is used, not the resolver
  // ReopenPort opens the path it remembered and never asks the resolver, which now answers empty.
  ASSERT_TRUE(ReopenPort(state)) << LastPortError(state);
  EXPECT_GE(state.Port.Handle(), 3);
  EXPECT_EQ(SendCommand(state), TSendResult::Sent);
  EXPECT_EQ(ReadLine(second.Master, 6, 300), "01t?\r");
  ClosePort(state);
}

}  // namespace
