#include "acquisition/run_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "frame/clock.h"
#include "frame/date_time.h"

namespace {

// A clock that tells the test what the pause does: its first wait lasts an hour, so only the
// suspension ends it, whatever the machine's speed; the wait after Resume is short.
class TWatchedClock : public TAcceleratedClock {
 public:
  TWatchedClock() : TAcceleratedClock(45000.0, 1000.0) {}
  std::chrono::nanoseconds RealFor(long long ms) override {
    std::lock_guard lock(mutex_);
    waits_.push_back(ms);
    EXPECT_TRUE(waits_.size() == 1 || resumed_) << "the pause went on while suspended";
    changed_.notify_all();
    return waits_.size() == 1 ? std::chrono::hours(1) : TAcceleratedClock::RealFor(ms);
  }
  void Advance(long long ms) override {
    TAcceleratedClock::Advance(ms);
    std::lock_guard lock(mutex_);
    advanced_.push_back(ms);
    changed_.notify_all();
  }
  // The test's thread: waits until the pause has waited `waits` times and advanced `advances` times.
  void WaitFor(size_t waits, size_t advances) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waits_.size() >= waits && advanced_.size() >= advances; });
  }
  void Resumed() {
    std::lock_guard lock(mutex_);
    resumed_ = true;
  }
  std::vector<long long> waits_, advanced_;  // read after the pausing thread is joined

 private:
  std::mutex mutex_;  // the pausing thread reports, the test's thread waits
  std::condition_variable changed_;
  bool resumed_ = false;
};

TEST(RunControl, APauseKeepsItsRemainingTimeOverASuspension) {
  TWatchedClock clock;
  TRunControl control(clock);
  std::thread worker([&] { EXPECT_TRUE(control.Pause(2000)); });
  clock.WaitFor(1, 0);  // pausing
  control.RequestSuspend();
  clock.WaitFor(1, 1);  // the part before the suspension counted, and parked
  const double atSuspend = clock.Now();
  EXPECT_LT(atSuspend, 45000.0 + 2000 / kMsPerDay);  // parked before its end
  clock.Resumed();
  control.Resume();
  worker.join();
  // After Resume it waits out what was left, and the parts add up to the pause, to the millisecond.
  ASSERT_EQ(clock.waits_.size(), 2u);
  EXPECT_EQ(clock.waits_[1], 2000 - clock.advanced_[0]);
  EXPECT_DOUBLE_EQ(clock.Now(), 45000.0 + 2000 / kMsPerDay);
}

TEST(RunControl, AStopEndsAPauseAndASuspensionAtOnce) {
  TRunControl control;
  const auto start = std::chrono::steady_clock::now();
  std::thread pausing([&] { EXPECT_FALSE(control.Pause(60000)); });
  control.RequestSuspend();
  std::thread parked([&] { EXPECT_FALSE(control.SafePoint()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  control.RequestStop();
  pausing.join();
  parked.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(control.Pause(0));
}

}  // namespace
