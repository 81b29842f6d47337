#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "paced_clock.h"

// The paced clock with one hold: the first pause for which the test's condition is true does
// not begin until the test releases it. The program's time does not move meanwhile, so a test can act
// while the measurement thread stands at a known point of its run, and every stamp stays exact.
// A held pause keeps the run control's lock: the test must not suspend, resume or stop measuring
// before it releases the hold (Release is safe to call at any time, also when nothing is held).
class THoldingClock : public TPacedClock {
 public:
  using TPacedClock::TPacedClock;

  // `where` is asked on the pausing thread, with the pause's length in program milliseconds.
  void HoldAt(std::function<bool(long long ms)> where) {
    std::lock_guard lock(mutex_);
    where_ = std::move(where);
  }
  bool Held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  // `next`, when given, is armed before the held thread moves on, so no pause can slip past it.
  void Release(std::function<bool(long long ms)> next = nullptr) {
    {
      std::lock_guard lock(mutex_);
      where_ = std::move(next);
      held_ = false;
    }
    released_.notify_all();
  }

  std::chrono::nanoseconds RealFor(long long ms) override {
    {
      std::unique_lock lock(mutex_);  // the test arms and releases the hold from its own thread
      if (where_ && where_(ms)) {
        where_ = nullptr;
        held_ = true;
        released_.wait(lock, [this] { return !held_; });
      }
    }
    return TPacedClock::RealFor(ms);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::function<bool(long long)> where_;
  bool held_ = false;
};
