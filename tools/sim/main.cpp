// thermolog-sim: the instrument chain on a pseudo-terminal (see --help).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "instrument.h"
#include "sim_options.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Both descriptors are -1 while unplugged; Run takes Master < 0 to mean the adapter is out.
struct TPty {
  int Master = -1;
  int Slave = -1;  // kept open so the master never sees a hang-up between the program's opens
  std::string Device;
};

// Due is the command's arrival plus the reply's DelayMs, so a prompt reply goes out in the same
// turn.
struct TPendingReply {
  SteadyClock::time_point Due;
  std::string Bytes;
};

void Status(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Makes only the master non-blocking, so the loop's read never waits; Device is the slave's path,
// or empty when ptsname gives none.
bool OpenPty(TPty& pty, std::string* error) {
  termios raw{};
  ::cfmakeraw(&raw);
  ::cfsetispeed(&raw, B2400);
  ::cfsetospeed(&raw, B2400);
  raw.c_cflag |= CLOCAL | CREAD;
  if (::openpty(&pty.Master, &pty.Slave, nullptr, &raw, nullptr) != 0) {
    *error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  ::fcntl(pty.Master, F_SETFD, FD_CLOEXEC);
  ::fcntl(pty.Slave, F_SETFD, FD_CLOEXEC);
  ::fcntl(pty.Master, F_SETFL, ::fcntl(pty.Master, F_GETFL) | O_NONBLOCK);
  const char* name = ::ptsname(pty.Master);
  pty.Device = name ? name : "";
  return true;
}

void ClosePty(TPty& pty) {
  if (pty.Master >= 0) ::close(pty.Master);
  if (pty.Slave >= 0) ::close(pty.Slave);
  pty = TPty{};
}

// Replaces the link atomically (a new link beside it, renamed over it), so a program opening it sees
// the old device or the new one, never none. Refuses to replace anything but a symbolic link.
bool PublishLink(const std::string& link, const std::string& target, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(link);
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  struct stat st {};
  // lstat looks at the link itself, so a link to a vanished device still passes, as does a path
  // that does not exist at all.
  if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    *error = "refusing to replace " + link + ": not a symbolic link";
    return false;
  }
  // The process id keeps two simulators apart; a leftover is unlinked first because symlink will
  // not overwrite an existing path.
  const std::string temporary = link + ".new" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0 || ::rename(temporary.c_str(), link.c_str()) != 0) {
    *error = "cannot publish " + link + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Removes the link only while it still points to our device, so a newer simulator's link stays.
void RemoveLink(const std::string& link, const std::string& target) {
  if (link.empty()) return;
  char buffer[4096];
  // readlink appends no terminator, so the target is built from the returned count and compared as
  // a whole with the device path.
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  if (n > 0 && std::string(buffer, size_t(n)) == target) ::unlink(link.c_str());
}

const char* FaultName(TDelivery delivery) {
  switch (delivery) {
    case TDelivery::Silent:
      return "silent";
    case TDelivery::Late:
      return "late";
    case TDelivery::Garbage:
      return "garbage";
    case TDelivery::Normal:
    case TDelivery::Bytes:
      break;
  }
  return "";
}

class TRecorder {
 public:
  TRecorder(FILE* out, SteadyClock::time_point start) : out_(out), start_(start) {}
  // `fault`: what the random faults made of the command's reply ("" when they left it alone).
  void Write(std::string_view command, SteadyClock::time_point when, const char* fault = "") {
    // A command received 1.5 ms after start is written as 1.500, a tab and the escaped command;
    // the tab and the fault follow only when a fault is given.
    const double ms = std::chrono::duration<double, std::milli>(when - start_).count();
    std::fprintf(out_, "%.3f\t%s%s%s\n", ms, EscapeBytes(command).c_str(), *fault ? "\t" : "", fault);
    std::fflush(out_);
  }

 private:
  FILE* out_;
  SteadyClock::time_point start_;
};

// Each turn waits for a signal, line bytes or the earliest due reply, answers the completed
// commands, writes the replies now due, records the commands, then acts on a signal.
int Run(const TSimOptions& options) {
  const auto start = SteadyClock::now();
  FILE* record = stdout;
  if (!options.Record.empty()) {
    record = std::fopen(options.Record.c_str(), "w");
    if (!record) {
      Status("thermolog-sim: cannot write " + options.Record + ": " + std::strerror(errno));
      return 1;
    }
  }
  TRecorder recorder(record, start);

  // Signals arrive as readable events beside the line, so the loop never races a handler.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaddset(&signals, s);
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);

  TInstrument instrument = MakeInstrument(options.Config);
  std::deque<TPendingReply> pending;                          // late replies, in order of their due time
  std::vector<std::pair<std::string, const char*>> received;  // commands of this turn, with their fault
  SteadyClock::time_point now = start;
  TPty pty;
  std::string error;
  // On a publishing failure the new pty is left open; the caller closes it with ClosePty or the
  // final unplug.
  auto plug = [&]() {
    if (!OpenPty(pty, &error)) return false;
    if (!options.Link.empty() && !PublishLink(options.Link, pty.Device, &error)) return false;
    return true;
  };
  auto unplug = [&]() {
    // Removed before ClosePty, which empties Device, the target the link must still match; replies
    // and partial bytes of the old line are dropped.
    RemoveLink(options.Link, pty.Device);
    ClosePty(pty);
    pending.clear();
    instrument.Pending.clear();
  };
  if (!plug()) {
    Status("thermolog-sim: " + error);
    ClosePty(pty);
    return 1;
  }
  Status("ready " + pty.Device);

  bool running = true;
  int exitCode = 0;
  while (running) {
    int timeout = -1;
    if (!pending.empty()) {
      // Rounded up so poll does not wake before the due time: 2.3 ms left waits 3 ms, and an
      // overdue reply gives 0.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(pending.front().Due - SteadyClock::now());
      timeout = int(std::max<long long>(0, left.count()));
    }
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {pty.Master, POLLIN, 0}};
    const int count = pty.Master >= 0 ? 2 : 1;
    if (::poll(fds, nfds_t(count), timeout) < 0 && errno != EINTR) {
      Status(std::string("thermolog-sim: poll: ") + std::strerror(errno));
      exitCode = 1;
      break;
    }
    if (count == 2 && (fds[1].revents & POLLIN)) {
      char buffer[256];
      const ssize_t n = ::read(pty.Master, buffer, sizeof buffer);
      now = SteadyClock::now();
      if (n > 0) {
        for (std::string& command : TakeCommands(instrument, std::string_view(buffer, size_t(n)))) {
          // Real seconds since start scaled by Speed: 10 real seconds at speed 2 give 20 simulated
          // seconds.
          const double simSeconds = std::chrono::duration<double>(now - start).count() * options.Config.Speed;
          if (auto reply = Answer(instrument, command, simSeconds)) {
            TPendingReply item{now + std::chrono::milliseconds(reply->DelayMs), std::move(reply->Bytes)};
            auto at = pending.end();
            while (at != pending.begin() && std::prev(at)->Due > item.Due) --at;
            pending.insert(at, std::move(item));
          }
          // Every completed command is recorded, answered or not, with the fault Answer left in
          // LastFault.
          received.push_back({std::move(command), FaultName(instrument.LastFault)});
        }
      }
    }
    while (!pending.empty() && pending.front().Due <= SteadyClock::now()) {
      if (pty.Master >= 0) {
        const std::string& bytes = pending.front().Bytes;
        [[maybe_unused]] const ssize_t written = ::write(pty.Master, bytes.data(), bytes.size());
      }
      pending.pop_front();
    }
    // Recorded once the replies due now are on the line, so a command seen in the record has its
    // prompt reply already sent.
    for (const auto& [command, fault] : received) recorder.Write(command, now, fault);
    received.clear();
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      if (::read(signalFd, &info, sizeof info) != ssize_t(sizeof info)) continue;
      if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT) {
        running = false;
      } else if (info.ssi_signo == SIGUSR1) {
        // A second SIGUSR1 while unplugged only repeats the status line; a SIGUSR2 while plugged
        // keeps the current pty and reports it again.
        if (pty.Master >= 0) unplug();
        Status("unplugged");
      } else if (info.ssi_signo == SIGUSR2) {
        if (pty.Master < 0 && !plug()) {
          Status("thermolog-sim: " + error);
          exitCode = 1;
          break;
        }
        Status("replugged " + pty.Device);
      }
    }
  }
  // Bytes never ended by \r are recorded once, at the stop time, with no fault.
  if (!instrument.Pending.empty()) recorder.Write(instrument.Pending, SteadyClock::now());
  unplug();
  if (record != stdout) std::fclose(record);
  return exitCode;
}

}  // namespace

// Exits 0 after --help, 2 on wrong arguments, otherwise with Run's code; --help wins over an error
// only if it comes before the wrong argument, since parsing stops there.
int main(int argc, char** argv) {
  const TSimOptions options = ParseOptions(argc, argv);
  if (options.Help) {
    std::fputs(HelpText(), stdout);
    return 0;
  }
  if (!options.Error.empty()) {
    std::fprintf(stderr, "thermolog-sim: %s (see --help)\n", options.Error.c_str());
    return 2;
  }
  // The parent-death signal is set before the parent check, so a parent ending between the two is
  // caught by one or the other.
  if (options.WithParent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1) return 0;  // the parent is already gone
  }
  return Run(options);
}
