/*
 * Lets the user-interface thread suspend, resume or stop the measurement thread through two flags
 * under one mutex and a condition variable. The measurement thread checks these flags only in
 * SafePoint and Pause, which park while suspended and return false once a stop is requested. Pause
 * advances the program clock by the time that actually went by, and a suspension counter numbers
 * the stretches of running.
 */
#include "acquisition/run_control.h"

#include <algorithm>
#include <chrono>

#include "frame/clock.h"

void TRunControl::RequestSuspend() {
  {
    std::lock_guard lock(mutex_);
    suspended_ = true;
    // The counter rises under the mutex, so SafePoint's read under the same lock lands wholly
    // before or after it.
    ++suspensions_;
  }
  changed_.notify_all();  // a pause in progress parks now, keeping what is left of it
}

void TRunControl::Resume() {
  {
    std::lock_guard lock(mutex_);
    suspended_ = false;
  }
  changed_.notify_all();
}

void TRunControl::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool TRunControl::StopRequested() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

bool TRunControl::Suspended() const {
  std::lock_guard lock(mutex_);
  return suspended_;
}

bool TRunControl::WaitWhileSuspended(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !suspended_ || stopped_; });
  return !stopped_;
}

// Reads the atomic without the mutex, so a caller never blocks.
std::uint64_t TRunControl::Suspensions() const { return suspensions_; }

bool TRunControl::SafePoint(std::uint64_t* stretch) {
  std::unique_lock lock(mutex_);
  if (!WaitWhileSuspended(lock)) return false;
  if (stretch) *stretch = suspensions_;
  return true;
}

bool TRunControl::Pause(long long ms) {
  TClock& clock = clock_;
  long long remaining = std::max(0LL, ms);
  std::unique_lock lock(mutex_);
  while (true) {
    if (!WaitWhileSuspended(lock)) return false;
    // Even Pause(0) parks while suspended before returning.
    if (remaining == 0) return true;
    const auto real = clock.RealFor(remaining);
    const auto start = std::chrono::steady_clock::now();
    // A true result means the predicate turned true (suspended or stopped) before the timeout.
    const bool interrupted = changed_.wait_for(lock, real, [this] { return suspended_ || stopped_; });
    long long spent = remaining;
    if (interrupted) {
      // Only the part of the pause that really went by counts; the rest waits for Resume.
      const auto elapsed = std::chrono::steady_clock::now() - start;
      // If 40 % of the real wait went by, 40 % of `remaining` counts as spent, and the rest waits
      // for Resume. A zero-length real wait counts as fully spent.
      const double share = real.count() > 0 ? double(elapsed.count()) / double(real.count()) : 1.0;
      spent = std::min(remaining, static_cast<long long>(share * double(remaining)));
    }
    // The clock moves only by time spent, so program time does not pass while parked.
    clock.Advance(spent);
    remaining -= spent;
  }
}
