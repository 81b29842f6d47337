#pragma once

#include "frame/date_time.h"

// The chart's x (days since 1899-12-30 in local time) and Unix milliseconds (UTC), both ways, by
// the C library's time zone rules. The offset from UTC is looked up once per quarter of an hour
// of the clock read: every zone changes its offset on such a boundary, and a line's points come
// many to the quarter. One converter per thread: it keeps the last offset looked up.
class TLocalTime {
 public:
  double UnixMs(double localDays);
  double LocalDays(double unixMs);

 private:
  long long OffsetAtUtc(long long utcSeconds);  // seconds east of UTC at that instant
  long long localBucket_ = -1LL << 62;
  long long localOffset_ = 0;
  long long utcBucket_ = -1LL << 62;
  long long utcOffset_ = 0;
};
