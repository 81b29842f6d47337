#include "device/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "device/port_resolver.h"
#include "frame/clock.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Owns one open descriptor. Operations hold a reference while they use it, so a close from another
// thread (shutdown) cannot free the number while a write or drain is still on it.
struct TOpenPort {
  explicit TOpenPort(int fd) : Fd(fd) {}
  TOpenPort(const TOpenPort&) = delete;
  TOpenPort& operator=(const TOpenPort&) = delete;
  int Fd;
  ~TOpenPort() {
    ::ioctl(Fd, TIOCNXCL);
    ::close(Fd);  // also releases the flock
  }
};

struct TPortRecord {
  const TLoggerState* Owner;
  std::shared_ptr<TOpenPort> Port;
};

struct TStateRecord {
  std::string Path;  // of the latest successful open
  int Number = 0;
  std::string LastError;
};

// Ports of different states may be used by different threads (tests, shutdown after the measuring
// thread stopped), so the lists are guarded; no lock is held across a system call that can block.
std::mutex gMutex;
std::map<int, TPortRecord> gOpen;                     // descriptor -> owner, for open ports only
std::map<const TLoggerState*, TStateRecord> gStates;  // per state: what to reopen, the latest error

std::shared_ptr<TOpenPort> Acquire(const TLoggerState& state) {
  const int fd = state.PortHandle.load();
  std::lock_guard lock(gMutex);
  auto it = gOpen.find(fd);
  if (it == gOpen.end() || it->second.Owner != &state) return nullptr;
  return it->second.Port;
}

void NoteError(const TLoggerState& state, const std::string& text) {
  std::lock_guard lock(gMutex);
  gStates[&state].LastError = text;
}

// error_code's text rather than strerror: the two threads may note errors at the same time.
void NoteErrno(const TLoggerState& state, int error) {
  NoteError(state, std::error_code(error, std::generic_category()).message());
}

bool DeviceGone(int error) { return error == EIO || error == ENXIO || error == ENODEV || error == EBADF; }

// The instruments' line: 2400 8N1, raw bytes, no flow control of any kind, no modem control lines
// watched. The results are not checked: a port that refuses a setting is used as it is.
void ApplyLineSettings(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B2400);
    ::cfsetospeed(&tio, B2400);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIC, &lines);  // ENOTTY on a pseudo-terminal: harmless
}

// Opens `path` for `state`; on any failure PortHandle := kInvalidPort and the reason is noted.
void OpenDevice(TLoggerState& state, const std::string& path, int number) {
  if (state.PortHandle.exchange(kInvalidPort) == kNoPort) {
    // A state that never opened a port starts afresh, even at the address of an earlier one.
    std::lock_guard lock(gMutex);
    gStates.erase(&state);
  }
  if (path.empty()) {
    NoteError(state, "no device for port " + std::to_string(number));
    return;
  }
  // O_NONBLOCK: the open must not wait for a carrier, reads must never wait, and a write the driver
  // cannot take at once must not block the caller without bound (SendCommand waits with a deadline).
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    NoteErrno(state, errno);
    return;
  }
  if (fd < 3) {  // keep clear of kNoPort (0) and of the standard streams
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(fd);
    if (moved < 0) {
      NoteErrno(state, error);
      return;
    }
    fd = moved;
  }
  termios probe{};
  if (::tcgetattr(fd, &probe) != 0) {  // not a terminal: no port
    NoteErrno(state, errno);
    ::close(fd);
    return;
  }
  // flock stops a second open by this or another program even for root; TIOCEXCL adds the kernel's
  // own refusal of further opens for everyone else.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    NoteErrno(state, errno);
    ::close(fd);
    return;
  }
  ::ioctl(fd, TIOCEXCL);
  ApplyLineSettings(fd);
  {
    std::lock_guard lock(gMutex);
    gOpen[fd] = TPortRecord{&state, std::make_shared<TOpenPort>(fd)};
    TStateRecord& record = gStates[&state];
    record.Path = path;
    record.Number = number;
    record.LastError.clear();
  }
  state.PortHandle.store(fd);
}

int MsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return int(std::max<long long>(0, left.count()));
}

// Waits until earlier output has left the port. Returns 0 or the errno.
int Drain(int fd) {
  while (::tcdrain(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Writes all `length` bytes before `deadline`, waiting (not spinning) for room when the driver's
// queue is full. Returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, int length, SteadyClock::time_point deadline) {
  int done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, data + done, size_t(length - done));
    if (n > 0) {
      done += int(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, MsLeft(deadline));
      if (ready == 0) return EAGAIN;
      if (ready < 0 && errno != EINTR) return errno;
      if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return EIO;
      continue;
    }
    return n < 0 ? errno : EIO;
  }
  return 0;
}

// One write of the command followed by the wait for it to leave. Returns 0 or the errno.
int WriteOnce(TLoggerState& state, int fd, int length, SteadyClock::time_point deadline) {
  length = std::clamp(length, 0, kBufferSize);
  if (const int error = WriteAll(fd, state.CommandBuffer.data(), length, deadline)) return error;
  return Drain(fd);
}

}  // namespace

void OpenPort(TLoggerState& state, int n) { OpenDevice(state, DeviceForPort(n), n); }

bool WriteCommand(TLoggerState& state, int length) {
  const auto port = Acquire(state);
  if (!port) {
    NoteErrno(state, EBADF);
    return false;
  }
  const int error =
      WriteOnce(state, port->Fd, length, SteadyClock::now() + std::chrono::milliseconds(kSendBoundMs));
  if (error) NoteErrno(state, error);
  return error == 0;
}

TSendResult SendCommand(TLoggerState& state) {
  const auto port = Acquire(state);
  if (!port) {
    NoteErrno(state, EBADF);
    return TSendResult::Failed;
  }
  const int length = int(::strnlen(state.CommandBuffer.data(), kBufferSize));
  // The bound is real time: it keeps the measuring thread from hanging whatever clock is installed.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kSendBoundMs);
  int error = 0;
  for (int attempt = 1;; ++attempt) {
    Drain(port->Fd);  // what was written before goes first; its failure shows again below
    error = WriteOnce(state, port->Fd, length, deadline);
    if (error == 0) return TSendResult::Sent;
    if (attempt >= kSendAttempts || MsLeft(deadline) <= kSendRetryPauseMs) break;
    SleepMs(kSendRetryPauseMs);
  }
  NoteErrno(state, error);
  return DeviceGone(error) ? TSendResult::Vanished : TSendResult::Failed;
}

bool ReadAvailable(TLoggerState& state, int max) {
  const auto port = Acquire(state);
  if (!port) return false;
  int waiting = 0;
  if (::ioctl(port->Fd, FIONREAD, &waiting) != 0) {
    NoteErrno(state, errno);
    return false;
  }
  if (waiting <= 0) return false;
  const int count = std::clamp(std::min(max, waiting), 0, kBufferSize);
  if (count > 0) {
    ssize_t n;
    do {
      n = ::read(port->Fd, state.ReplyBuffer.data(), size_t(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0) NoteErrno(state, errno);
  }
  return true;
}

void ClosePort(TLoggerState& state) {
  std::shared_ptr<TOpenPort> port;  // released after the lock, so a slow close blocks nobody else
  {
    std::lock_guard lock(gMutex);
    auto it = gOpen.find(state.PortHandle.load());
    if (it == gOpen.end() || it->second.Owner != &state) return;
    port = std::move(it->second.Port);
    gOpen.erase(it);
  }
}

void CloseAllPorts(TLoggerState& state) {
  std::vector<std::shared_ptr<TOpenPort>> ports;  // released after the lock, like ClosePort's
  {
    std::lock_guard lock(gMutex);
    for (auto it = gOpen.begin(); it != gOpen.end();) {
      if (it->second.Owner == &state) {
        ports.push_back(std::move(it->second.Port));
        it = gOpen.erase(it);
      } else {
        ++it;
      }
    }
  }
}

bool PortIsOpen(const TLoggerState& state) { return Acquire(state) != nullptr; }

bool PortVanished(const TLoggerState& state) {
  const auto port = Acquire(state);
  if (!port) return false;
  pollfd p{port->Fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool ReopenPort(TLoggerState& state) {
  const std::string path = OpenDevicePath(state);
  const int number = OpenPortNumber(state);
  ClosePort(state);
  if (path.empty()) {
    state.PortHandle.store(kInvalidPort);
    return false;
  }
  OpenDevice(state, path, number);
  return PortIsOpen(state);
}

std::string OpenDevicePath(const TLoggerState& state) {
  if (state.PortHandle.load() == kNoPort) return {};  // a fresh state: nothing was ever opened
  std::lock_guard lock(gMutex);
  auto it = gStates.find(&state);
  return it == gStates.end() ? std::string() : it->second.Path;
}

int OpenPortNumber(const TLoggerState& state) {
  if (state.PortHandle.load() == kNoPort) return 0;
  std::lock_guard lock(gMutex);
  auto it = gStates.find(&state);
  return it == gStates.end() ? 0 : it->second.Number;
}

std::string LastPortError(const TLoggerState& state) {
  std::lock_guard lock(gMutex);
  auto it = gStates.find(&state);
  return it == gStates.end() ? std::string() : it->second.LastError;
}
