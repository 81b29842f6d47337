#include "acquisition/period.h"

#include <algorithm>

#include "frame/number_text.h"

long long PeriodPartMs(const QString& text, long long unitMs) {
  const std::optional<int> n = ReadWholeNumber(text);
  // A field the user left half-typed must not stop measuring: it counts as empty.
  if (!n || *n <= 0) return 0;
  return std::min<long long>(*n * unitMs, kLongestWaitMs);
}

long long PeriodWaitMs(long long minutesMs, long long secondsMs, int channelCount) {
  const long long sum = minutesMs + secondsMs;
  const long long passes = 4200LL * channelCount;
  return passes < sum ? std::min(sum - passes, kLongestWaitMs) : 0;
}

QString DelayText(int position, bool addressedMeters) {
  return QString::number(position + (addressedMeters ? 2 : 4)) + QStringLiteral(" s");
}
