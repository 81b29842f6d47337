#pragma once

#include <mutex>
#include <utility>

// A value that one thread replaces whole while another copies it whole: the user-interface thread
// sets it, the measurement thread reads it at any time.
template <typename T>
class TGuarded {
 public:
  TGuarded() = default;
  explicit TGuarded(T initial) : value_(std::move(initial)) {}
  T Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Set(const T& value) {
    std::lock_guard lock(mutex_);
    value_ = value;
  }

 private:
  mutable std::mutex mutex_;  // held only for the copy
  T value_{};
};
