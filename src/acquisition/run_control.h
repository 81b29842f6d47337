#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "frame/clock.h"

// Suspend, Resume and shutdown of the measurement thread. The user-interface thread only asks; the
// measurement thread honours the requests in its pauses and at its safe points, never inside the
// part of a pass that writes the log. Pauses go through the clock and keep their remaining time
// over a suspension.
class TRunControl {
 public:
  explicit TRunControl(TClock& clock = SystemClock()) : clock_(clock) {}
  // The clock of the pauses, and of the time stamps of the thread they belong to.
  TClock& Clock() const { return clock_; }

  // User-interface thread.
  void RequestSuspend();
  void Resume();
  void RequestStop();
  bool StopRequested() const;
  bool Suspended() const;  // requested, whether or not the thread has parked yet
  // How many suspensions were requested so far: the stretches of running are numbered by it.
  std::uint64_t Suspensions() const;

  // Measurement thread. Both return false once a stop was requested.
  bool Pause(long long ms);  // waits ms program milliseconds, parked while suspended
  // Parks while suspended; `stretch`, when given, receives the stretch of running the thread goes
  // on in, read in the same step, so a suspension requested afterwards always counts as later.
  bool SafePoint(std::uint64_t* stretch = nullptr);

 private:
  bool WaitWhileSuspended(std::unique_lock<std::mutex>& lock);

  TClock& clock_;
  mutable std::mutex mutex_;  // guards the two flags between the two threads
  std::condition_variable changed_;
  bool suspended_ = false;
  bool stopped_ = false;
  // Written under the mutex, read without it: the user-interface thread asks for it and must never
  // wait for a lock that the measurement thread holds.
  std::atomic<std::uint64_t> suspensions_{0};
};
