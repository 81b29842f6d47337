#pragma once

#include <atomic>

#include "frame/clock.h"

// The clock a fixture hands to the program when it builds it: it goes to whichever clock the test
// points it at (the local clock until then), so a test can choose its clock, or change it between
// connecting and measuring, without touching anything outside its own program.
class TClockSwitch : public TClock {
 public:
  void Use(TClock* clock) { clock_.store(clock ? clock : &SystemClock(), std::memory_order_release); }
  double Now() override { return Current().Now(); }
  std::chrono::nanoseconds RealFor(long long ms) override { return Current().RealFor(ms); }
  void Advance(long long ms) override { Current().Advance(ms); }

 private:
  // Pointed by the test's thread, read by the program's threads.
  TClock& Current() { return *clock_.load(std::memory_order_acquire); }
  std::atomic<TClock*> clock_{&SystemClock()};
};
