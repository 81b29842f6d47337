#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

// The last events of a run as server-sent-event text blocks, numbered from 1, for clients that
// wait for the next ones. Bounded: a ring of the last kKept events; a client that fell behind it
// gets a `reset` event and goes on from the newest.
class TEventLog {
 public:
  static constexpr std::size_t kKept = 4096;

  // Adds "event: <kind>\ndata: <data>\n\n" and wakes the waiting clients.
  void Add(const char* kind, const std::string& data);

  // The events after number `seen`, waiting up to `wait` for one; sets `seen` to the last one
  // returned. Empty on timeout and once Stop() was called.
  std::string After(std::uint64_t& seen, std::chrono::milliseconds wait) const;
  std::uint64_t Last() const;
  void Stop();

 private:
  mutable std::mutex mutex_;  // held for a copy or an append; waiters release it while waiting
  mutable std::condition_variable added_;
  std::deque<std::string> ring_;  // events last_ - ring_.size() + 1 .. last_
  std::uint64_t last_ = 0;
  bool stopped_ = false;
};
