#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "device/commands.h"
#include "frame/clock.h"
#include "device/serial_port.h"

// The accelerated clock, but the wait for a reply keeps pace with the simulator: the pause after an
// identification or a query on the simulator's port begins only once the simulator has recorded the
// command and, when its faults left the reply alone, once the reply is on the port. So whether a
// reading comes through is the simulator's doing, never the machine's speed. The program's time
// moves by the pause alone, so the stamps stay exact however long the real wait was.
class TPacedClock : public TAcceleratedClock {
 public:
  using TAcceleratedClock::TAcceleratedClock;
  ~TPacedClock() override { Forget(); }

  // Paces the program whose port part is `state` against the simulator that records to `record` behind `link`;
  // again when another simulator takes its place.
  void PaceWith(const TPortState& state, const std::string& record, const std::string& link) {
    std::lock_guard lock(mutex_);
    Forget();
    state_ = &state;
    record_ = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    link_ = link;
  }

  std::chrono::nanoseconds RealFor(long long ms) override {
    if (ms == kQueryPauseMs || ms == kIdentifyPauseMs) KeepPace();
    return TAcceleratedClock::RealFor(ms);
  }

 private:
  static constexpr auto kGiveUp = std::chrono::seconds(2);  // only a command that never left waits this long

  // On the thread that sent the command (the scan's or the measurement thread), which may read the
  // port and the command it sent; the lock keeps a test that replaces the simulator out meanwhile.
  void KeepPace() {
    std::lock_guard lock(mutex_);
    if (!state_ || record_ < 0) return;
    const int port = state_->Port.Handle();
    std::string sent(state_->CommandBuffer.data());
    if (port < 0 || !sent.ends_with("t?\r") || !OnTheSimulator(port)) return;
    sent = sent.substr(0, sent.size() - 1) + "\\r";  // as the record writes it
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
    std::optional<std::string> fault;
    while (!(fault = NextRecordOf(sent)) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (!fault || !fault->empty()) return;
    pollfd p{port, POLLIN, 0};
    ::poll(&p, 1, int(std::chrono::milliseconds(kGiveUp).count()));
  }

  bool OnTheSimulator(int port) const {
    struct stat open {
    }, linked{};
    return ::fstat(port, &open) == 0 && ::stat(link_.c_str(), &linked) == 0 && open.st_rdev == linked.st_rdev;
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

  void Forget() {
    if (record_ >= 0) ::close(record_);
    record_ = -1;
    unread_.clear();
  }

  std::mutex mutex_;
  const TPortState* state_ = nullptr;
  int record_ = -1;
  std::string link_;
  std::string unread_;  // of the record, past the last whole line taken
};
