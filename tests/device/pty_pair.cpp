/*
 * Gives the transport tests a pseudo-terminal on which they play the instrument. TPtyPair opens a
 * raw master/slave pair and records the slave's path for the port resolver. The free functions
 * read, count, await and write bytes on the master. ReadLine and WaitForWaiting each fix one
 * steady-clock deadline, so repeated polls never run past the requested timeout.
 */
#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left before the deadline, clamped at zero so poll gets no negative timeout once it
// has passed.
int MsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return int(std::max<long long>(0, left.count()));
}

}  // namespace

TPtyPair::TPtyPair() {
  termios raw{};
  ::cfmakeraw(&raw);
  // Raw settings keep the line discipline from echoing or translating the bytes under test. Both
  // descriptors are then marked close-on-exec, and the master is made non-blocking so a read after
  // poll cannot hang.
  if (::openpty(&Master, &Slave, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  ::fcntl(Master, F_SETFD, FD_CLOEXEC);
  ::fcntl(Slave, F_SETFD, FD_CLOEXEC);
  ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
  // The slave's path, which the transport opens by name.
  Device = ::ptsname(Master);
}

TPtyPair::~TPtyPair() {
  CloseMaster();
  if (Slave >= 0) ::close(Slave);
}

void TPtyPair::CloseMaster() {
  if (Master >= 0) ::close(Master);
  // Set to -1 so the destructor does not close the descriptor a second time.
  Master = -1;
}

std::string ReadLine(int master, size_t count, int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  std::string bytes;
  while (bytes.size() < count) {
    pollfd p{master, POLLIN, 0};
    // A timeout or error ends the loop with whatever bytes arrived so far.
    if (::poll(&p, 1, MsLeft(deadline)) <= 0) break;
    char buffer[256];
    // Each read is capped at what is still missing, so no more than count bytes are ever taken.
    const ssize_t n = ::read(master, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (n <= 0) break;
    bytes.append(buffer, size_t(n));
  }
  return bytes;
}

int Waiting(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

bool WaitForWaiting(int fd, int count, int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd p{fd, POLLIN, 0};
  // The first poll may use the whole timeout; after it, the loop checks the count every
  // millisecond against the same deadline.
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  // Readable says some bytes came; the rest of a longer write follows within moments.
  while (Waiting(fd) < count) {
    if (MsLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A failed or zero-byte write throws instead of looping forever.
    if (n <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
    done += size_t(n);
  }
}
