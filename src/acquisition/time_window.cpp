/*
 * Computes the chart's axes for a row: an optional manual temperature range and a time window that
 * floats or grows.
 */
#include "acquisition/time_window.h"

#include <algorithm>

#include "frame/number_text.h"

std::optional<TRange> ManualTemperatureRange(const TSettings& s) {
  if (!s.ManualRange) return std::nullopt;
  const std::optional<double> low = ReadSystemDecimal(s.RangeLow);
  const std::optional<double> high = ReadSystemDecimal(s.RangeHigh);
  if (!low || !high) return std::nullopt;
  return TRange{std::min(*low, *high), std::max(*low, *high)};
}

TRange NextTimeWindow(const TRange& current, double now, double measureStart, const TSettings& s) {
  if (s.Floating) {
    const std::optional<int> minutes = ReadWholeNumber(s.WindowMinutes);
    if (!minutes) return current;
    const double length = std::max(0, *minutes) / 1440.0;
    // For example, a 60-minute window is 60/1440 day: it keeps its left edge until `now` passes
    // Min + length, then slides to end at `now`.
    if (length > now - current.Min) return {current.Min, current.Min + length};
    return {now - length, now};
  }
  TRange next{measureStart, current.Max};
  // For example, with start 0 and `now` 1 reaching Max 1, Max becomes 2.5.
  if (now >= current.Max) next.Max = now + 1.5 * (now - measureStart);
  return next;
}
