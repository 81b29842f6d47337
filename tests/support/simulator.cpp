/*
 * Runs thermolog-sim as a child with its standard error on a pipe, and works with it through
 * signals and the lines it prints there. WaitForLine gathers that output in output_ and consumes
 * it line by line past consumed_. The ready handshake, Unplug, Replug and Stop all use it, so a
 * line read by one call is never matched again. Recorded commands are read back from the record
 * file on each call.
 */
#include "support/simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <utility>

#include "support/spawn.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Clamps to 0 so poll returns at once after the deadline: 30 ms overdue gives 0, not -30, which
// poll would take as no timeout at all.
int MsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return int(std::max<long long>(0, left.count()));
}

}  // namespace

TSimulator::TSimulator(std::vector<std::string> args, std::string linkPath) {
  link_ = linkPath.empty() ? dir_.filePath("COM1").toStdString() : std::move(linkPath);
  record_ = dir_.filePath("record.txt").toStdString();
  // The program path becomes argv[0], followed by the fixed flags and then the caller's arguments.
  args.insert(args.begin(), {THERMOLOG_SIM_PATH, "--with-parent", "--link", link_, "--record", record_});
  // Not the test's own output: a runner waits for that to close, which a simulator left behind by a
  // crashed test would never do.
  const TChild child =
      SpawnPiped(std::move(args), STDERR_FILENO,
                 {{STDOUT_FILENO, "/dev/null", O_WRONLY}, {STDIN_FILENO, "/dev/null", O_RDONLY}});
  pid_ = child.Pid;
  errFd_ = child.Pipe;
  // On a failed start output_ holds the reason and Ready() stays false.
  if (pid_ < 0) {
    output_ = "cannot start " THERMOLOG_SIM_PATH;
    return;
  }
  std::string line;
  if (WaitForLine("ready ", 10000, &line)) {
    // Drops the 6-character "ready " prefix, leaving the device path.
    device_ = line.substr(6);
    ready_ = true;
  }
}

TSimulator::~TSimulator() { Stop(); }

bool TSimulator::WaitForLine(const std::string& prefix, int timeoutMs, std::string* line) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Every complete line is consumed, matched or not; a partial last line waits for its newline.
    for (size_t end; (end = output_.find('\n', consumed_)) != std::string::npos;) {
      std::string candidate = output_.substr(consumed_, end - consumed_);
      consumed_ = end + 1;
      if (candidate.rfind(prefix, 0) == 0) {
        *line = std::move(candidate);
        return true;
      }
    }
    if (errFd_ < 0) return false;
    pollfd p{errFd_, POLLIN, 0};
    if (::poll(&p, 1, MsLeft(deadline)) <= 0) return false;
    char buffer[512];
    const ssize_t n = ::read(errFd_, buffer, sizeof buffer);
    // After end of file the loop scans what is buffered once more, then returns false.
    if (n <= 0) {  // the simulator has gone
      ::close(errFd_);
      errFd_ = -1;
      continue;
    }
    output_.append(buffer, size_t(n));
  }
}

std::vector<TSimRecord> TSimulator::Records() const {
  std::vector<TSimRecord> records;
  std::ifstream in(record_);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    // A line of 12.5, a tab, X, a tab and late gives 12.5, X and late; without the second tab, the
    // rest of the line is the command and Fault is empty.
    const size_t fault = line.find('\t', tab + 1);  // the command's own tabs are written as "\t"
    records.push_back({std::stod(line.substr(0, tab)), line.substr(tab + 1, fault - tab - 1),
                       fault == std::string::npos ? std::string() : line.substr(fault + 1)});
  }
  return records;
}

std::vector<std::string> TSimulator::Commands() const {
  std::vector<std::string> commands;
  for (const TSimRecord& r : Records()) commands.push_back(r.Command);
  return commands;
}

bool TSimulator::WaitForRecords(size_t count, int timeoutMs) const {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ::inotify_add_watch(watch, record_.c_str(), IN_MODIFY);
  bool enough = false;
  for (;;) {
    enough = Records().size() >= count;
    if (enough) break;
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, MsLeft(deadline)) <= 0) break;
    char events[4096];
    // Only drains the events so the next poll blocks again; their contents are unused.
    [[maybe_unused]] const ssize_t n = ::read(watch, events, sizeof events);
  }
  ::close(watch);
  return enough;
}

bool TSimulator::Unplug(int timeoutMs) {
  if (pid_ < 0) return false;
  ::kill(pid_, SIGUSR1);
  std::string line;
  return WaitForLine("unplugged", timeoutMs, &line);
}

bool TSimulator::Replug(int timeoutMs) {
  if (pid_ < 0) return false;
  ::kill(pid_, SIGUSR2);
  std::string line;
  if (!WaitForLine("replugged ", timeoutMs, &line)) return false;
  device_ = line.substr(10);
  return true;
}

bool TSimulator::Stop(int timeoutMs) {
  if (pid_ < 0) return false;
  ::kill(pid_, SIGTERM);
  // The child's end of the pipe closes when it exits: wait for that, not in a loop of tries.
  std::string ignored;
  // The prefix is not meant to match, so this reads until the pipe closes when the child exits, or
  // until the time runs out.
  WaitForLine("\x01never", timeoutMs, &ignored);
  if (errFd_ >= 0) {  // did not end in time
    ::kill(pid_, SIGKILL);
    ::close(errFd_);
    errFd_ = -1;
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Reset after reaping, so a second Stop, such as the destructor's, returns false at once.
  pid_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::function<std::string(int)> SingleDeviceResolver(int port, std::string device) {
  return [port, device = std::move(device)](int n) { return n == port ? device : std::string(); };
}
