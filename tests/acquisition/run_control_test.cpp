#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "acquisition/run_control.h"
#include "frame/clock.h"
#include "frame/date_time.h"

namespace {

TEST(RunControl, APauseKeepsItsRemainingTimeOverASuspension) {
  TAcceleratedClock clock(45000.0, 10.0);  // a 2000 ms pause lasts 200 ms
  SetClock(&clock);
  TRunControl control;
  std::thread worker([&] { EXPECT_TRUE(control.Pause(2000)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  control.RequestSuspend();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // longer than the whole pause
  const double atSuspend = clock.Now();
  EXPECT_LT(atSuspend, 45000.0 + 2000 / kMsPerDay);  // parked before its end
  control.Resume();
  worker.join();
  SetClock(nullptr);
  // The parts before and after the suspension add up to the pause, to the millisecond.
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
