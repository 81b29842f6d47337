/*
 * Tests both clocks: sleeping on the accelerated clock moves its own time without waiting in real
 * time, and the system clock must match local wall time to within a second.
 */
#include "frame/clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "frame/date_time.h"

namespace {

TEST(AcceleratedClock, PausesFastWhileTimeMovesByThePause) {
  TAcceleratedClock fast(45000.5, 1000.0);
  const auto before = std::chrono::steady_clock::now();
  SleepMs(fast, 1660);
  const auto real = std::chrono::steady_clock::now() - before;
  EXPECT_LT(real, std::chrono::milliseconds(500));
  // The 1660 ms pause becomes 1660 / kMsPerDay days added to the starting value, so time moves by
  // exactly the pause.
  EXPECT_DOUBLE_EQ(fast.Now(), 45000.5 + 1660.0 / kMsPerDay);
}

TEST(SystemClock, ReadsTheLocalTime) {
  const double now = SystemClock().Now();
  EXPECT_NEAR(now, ToDateTime(QDateTime::currentDateTime()), 1.0 / 86400);
}

}  // namespace
