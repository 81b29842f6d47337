#include "web/local_time.h"

#include <cmath>
#include <ctime>

#include "frame/date_time.h"

namespace {

constexpr long long kBucketSeconds = 900;

long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

long long TLocalTime::OffsetAtUtc(long long utcSeconds) {
  const std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm parts{};
  if (!localtime_r(&t, &parts)) return 0;
  return parts.tm_gmtoff;
}

double TLocalTime::LocalDays(double unixMs) {
  const long long seconds = static_cast<long long>(std::floor(unixMs / 1000.0));
  const long long bucket = FloorDiv(seconds, kBucketSeconds);
  if (bucket != utcBucket_) {
    utcBucket_ = bucket;
    utcOffset_ = OffsetAtUtc(seconds);
  }
  return (unixMs + 1000.0 * double(utcOffset_)) / kMsPerDay + kUnixEpochDays;
}

double TLocalTime::UnixMs(double localDays) {
  const double wallMs = (localDays - kUnixEpochDays) * kMsPerDay;  // the clock read as if UTC
  const long long wall = static_cast<long long>(std::floor(wallMs / 1000.0));
  const long long bucket = FloorDiv(wall, kBucketSeconds);
  if (bucket != localBucket_) {
    localBucket_ = bucket;
    // The offset in force at the instant the clock read `wall`: guess with the offset at `wall`
    // taken as UTC, then correct once. A clock time that a change skips or repeats gets one of
    // the two offsets.
    long long offset = OffsetAtUtc(wall);
    offset = OffsetAtUtc(wall - offset);
    localOffset_ = offset;
  }
  return wallMs - 1000.0 * double(localOffset_);
}
