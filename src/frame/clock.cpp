/*
 * The system clock reads real local time and really sleeps. The accelerated clock moves only by
 * what SleepMs advances it, and sleeps `factor` times shorter.
 */
#include "frame/clock.h"

#include <atomic>
#include <thread>

#include "frame/date_time.h"

namespace {

class TSystemClock : public TClock {
 public:
  double Now() override { return NowLocal(); }
  std::chrono::nanoseconds RealFor(long long ms) override { return std::chrono::milliseconds(ms); }
  void Advance(long long) override {}
};

}  // namespace

TClock& SystemClock() {
  static TSystemClock clock;
  return clock;
}

void SleepMs(TClock& clock, long long ms) {
  if (ms <= 0) return;
  std::this_thread::sleep_for(clock.RealFor(ms));
  // Advance follows the sleep, so an accelerated clock's Now() moves only once the pause has
  // ended.
  clock.Advance(ms);
}

TAcceleratedClock::TAcceleratedClock(double start, double factor) : start_(start), factor_(factor) {}

double TAcceleratedClock::Now() {
  return start_ + double(elapsedMs_.load(std::memory_order_acquire)) / kMsPerDay;
}

std::chrono::nanoseconds TAcceleratedClock::RealFor(long long ms) {
  // With factor 100, a 1000 ms pause sleeps 1000 * 1e6 / 100 = 1e7 ns, which is 10 ms of real
  // time.
  return std::chrono::nanoseconds(static_cast<long long>(double(ms) * 1e6 / factor_));
}

void TAcceleratedClock::Advance(long long ms) { elapsedMs_.fetch_add(ms, std::memory_order_acq_rel); }
