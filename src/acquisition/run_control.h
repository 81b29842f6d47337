#pragma once

#include <condition_variable>
#include <mutex>

// Suspend, Resume and shutdown of the measurement thread. The user-interface thread only asks; the
// measurement thread honours the requests in its pauses and at its safe points, never inside the
// part of a pass that writes the log. Pauses go through the clock and keep their remaining time
// over a suspension.
class TRunControl {
 public:
  // User-interface thread.
  void RequestSuspend();
  void Resume();
  void RequestStop();
  bool StopRequested() const;
  bool Suspended() const;  // requested, whether or not the thread has parked yet

  // Measurement thread. Both return false once a stop was requested.
  bool Pause(long long ms);  // waits ms program milliseconds, parked while suspended
  bool SafePoint();          // parks while suspended

 private:
  bool WaitWhileSuspended(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;  // guards the two flags between the two threads
  std::condition_variable changed_;
  bool suspended_ = false;
  bool stopped_ = false;
};
