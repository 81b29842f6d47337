#pragma once

#include <atomic>
#include <chrono>

// Every "now" and every pause of the program goes through a TClock, handed to the parts that need
// one by the program object, so tests can run the program's pauses fast while the times it computes
// stay exact.
class TClock {
 public:
  virtual ~TClock() = default;
  // The local date-time in days since 1899-12-30 (time of day as the fraction).
  virtual double Now() = 0;
  // How long a pause of `ms` program milliseconds lasts in real time.
  virtual std::chrono::nanoseconds RealFor(long long ms) = 0;
  // Tells the clock that `ms` program milliseconds of pausing have passed.
  virtual void Advance(long long ms) = 0;
};

// The local clock: real pauses, real time. The program's clock unless it was given another.
TClock& SystemClock();

// A plain, uninterruptible pause of `ms` program milliseconds on `clock`.
void SleepMs(TClock& clock, long long ms);

// Accelerated clock for tests: pauses last 1/factor of their time, while Now() starts at `start`
// and moves on by exactly the paused program time (plus nothing else), so stamps are exact.
class TAcceleratedClock : public TClock {
 public:
  TAcceleratedClock(double start, double factor);
  double Now() override;
  std::chrono::nanoseconds RealFor(long long ms) override;
  void Advance(long long ms) override;

 private:
  double start_;
  double factor_;
  std::atomic<long long> elapsedMs_{0};
};
