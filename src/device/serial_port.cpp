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
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "device/port_resolver.h"
#include "frame/clock.h"

TPortDescriptor::~TPortDescriptor() {
  ::ioctl(Fd, TIOCNXCL);
  ::close(Fd);  // also releases the flock
}

std::shared_ptr<TPortDescriptor> TSerialPort::Use() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void TSerialPort::Adopt(int fd, const std::string& path, int number) {
  auto adopted = std::make_shared<TPortDescriptor>(fd);
  std::lock_guard lock(mutex_);
  if (open_) leftOpen_.push_back(std::move(open_));
  open_ = std::move(adopted);
  path_ = path;
  number_ = number;
  lastError_.clear();
  handle_.store(fd);
}

void TSerialPort::Failed(const std::string& error) {
  std::lock_guard lock(mutex_);
  if (open_) leftOpen_.push_back(std::move(open_));
  lastError_ = error;
  handle_.store(kInvalidPort);
}

void TSerialPort::Close() {
  std::shared_ptr<TPortDescriptor> port;  // let go after the lock, so a slow close blocks nobody else
  std::lock_guard lock(mutex_);
  port = std::move(open_);
}

void TSerialPort::CloseAll() {
  std::vector<std::shared_ptr<TPortDescriptor>> ports;  // let go after the lock, like Close's
  std::lock_guard lock(mutex_);
  ports.swap(leftOpen_);
  if (open_) ports.push_back(std::move(open_));
}

void TSerialPort::NoteError(const std::string& error) {
  std::lock_guard lock(mutex_);
  lastError_ = error;
}

std::string TSerialPort::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

int TSerialPort::Number() const {
  std::lock_guard lock(mutex_);
  return number_;
}

std::string TSerialPort::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// error_code's text rather than strerror: the two threads may note errors at the same time.
std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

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

// Opens `path` for `port`; on any failure the handle becomes kInvalidPort and the reason is noted.
void OpenDevice(TSerialPort& port, const std::string& path, int number) {
  if (path.empty()) {
    port.Failed("no device for port " + std::to_string(number));
    return;
  }
  // O_NONBLOCK: the open must not wait for a carrier, reads must never wait, and a write the driver
  // cannot take at once must not block the caller without bound (SendCommand waits with a deadline).
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    port.Failed(ErrnoText(errno));
    return;
  }
  if (fd < 3) {  // keep clear of kNoPort (0) and of the standard streams
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(fd);
    if (moved < 0) {
      port.Failed(ErrnoText(error));
      return;
    }
    fd = moved;
  }
  termios probe{};
  if (::tcgetattr(fd, &probe) != 0) {  // not a terminal: no port
    port.Failed(ErrnoText(errno));
    ::close(fd);
    return;
  }
  // flock stops a second open by this or another program even for root; TIOCEXCL adds the kernel's
  // own refusal of further opens for everyone else.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    port.Failed(ErrnoText(errno));
    ::close(fd);
    return;
  }
  ::ioctl(fd, TIOCEXCL);
  ApplyLineSettings(fd);
  port.Adopt(fd, path, number);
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
int WriteOnce(TPortState& state, int fd, int length, SteadyClock::time_point deadline) {
  length = std::clamp(length, 0, kBufferSize);
  if (const int error = WriteAll(fd, state.CommandBuffer.data(), length, deadline)) return error;
  return Drain(fd);
}

}  // namespace

void OpenPort(TPortState& state, int n) { OpenDevice(state.Port, state.Port.DeviceFor(n), n); }

bool WriteCommand(TPortState& state, int length) {
  const auto port = state.Port.Use();
  if (!port) {
    state.Port.NoteError(ErrnoText(EBADF));
    return false;
  }
  const int error =
      WriteOnce(state, port->Fd, length, SteadyClock::now() + std::chrono::milliseconds(kSendBoundMs));
  if (error) state.Port.NoteError(ErrnoText(error));
  return error == 0;
}

TSendResult SendCommand(TPortState& state) {
  const auto port = state.Port.Use();
  if (!port) {
    state.Port.NoteError(ErrnoText(EBADF));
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
    SleepMs(state.Port.Clock(), kSendRetryPauseMs);
  }
  state.Port.NoteError(ErrnoText(error));
  return DeviceGone(error) ? TSendResult::Vanished : TSendResult::Failed;
}

bool ReadAvailable(TPortState& state, int max) {
  const auto port = state.Port.Use();
  if (!port) return false;
  int waiting = 0;
  if (::ioctl(port->Fd, FIONREAD, &waiting) != 0) {
    state.Port.NoteError(ErrnoText(errno));
    return false;
  }
  if (waiting <= 0) return false;
  const int count = std::clamp(std::min(max, waiting), 0, kBufferSize);
  if (count > 0) {
    ssize_t n;
    do {
      n = ::read(port->Fd, state.ReplyBuffer.data(), size_t(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0) state.Port.NoteError(ErrnoText(errno));
  }
  return true;
}

void ClosePort(TPortState& state) { state.Port.Close(); }

void CloseAllPorts(TPortState& state) { state.Port.CloseAll(); }

bool PortIsOpen(const TPortState& state) { return state.Port.Use() != nullptr; }

bool PortVanished(const TPortState& state) {
  const auto port = state.Port.Use();
  if (!port) return false;
  pollfd p{port->Fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool ReopenPort(TPortState& state) {
  const std::string path = state.Port.Path();
  const int number = state.Port.Number();
  state.Port.Close();
  if (path.empty()) {
    state.Port.Failed(state.Port.LastError());  // nothing was ever opened: no new reason to tell
    return false;
  }
  OpenDevice(state.Port, path, number);
  return PortIsOpen(state);
}

std::string OpenDevicePath(const TPortState& state) { return state.Port.Path(); }

int OpenPortNumber(const TPortState& state) { return state.Port.Number(); }

std::string LastPortError(const TPortState& state) { return state.Port.LastError(); }
