#include "acquisition/period.h"

#include <algorithm>

#include "frame/number_text.h"

long long PeriodPartMs(const QString& text, long long unitMs) {
  const std::optional<int> n = ReadWholeNumber(text);
  // A field the user left half-typed must not stop measuring: it counts as empty. A negative
  // number is a number: it shortens the period (PeriodWaitMs never waits less than nothing).
  if (!n) return 0;
  return std::clamp<long long>(*n * unitMs, -kLongestWaitMs, kLongestWaitMs);
}

long long PeriodWaitMs(long long minutesMs, long long secondsMs, int channelCount) {
  const long long sum = minutesMs + secondsMs;
  const long long passes = 4200LL * channelCount;
  return passes < sum ? std::min(sum - passes, kLongestWaitMs) : 0;
}

void SetPeriod(TPeriod& period, const QString& minutes, const QString& seconds, int channelCount) {
  period.PeriodWaitMs = PeriodWaitMs(PeriodPartMs(minutes, 60000), PeriodPartMs(seconds, 1000), channelCount);
}

QString DelayText(int position, bool addressedMeters) {
  return QString::number(position + (addressedMeters ? 2 : 4)) + QStringLiteral(" s");
}
