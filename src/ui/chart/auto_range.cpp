/*
 * Folds the x or y ranges of the series that count into one extent, widening it series by series.
 */
#include "ui/chart/auto_range.h"

#include <algorithm>

void TExtent::Add(double lo, double hi) {
  // The first range is taken whole, so the zero defaults never widen it.
  if (!Any) {
    Any = true;
    Lo = lo;
    Hi = hi;
    return;
  }
  Lo = std::min(Lo, lo);
  Hi = std::max(Hi, hi);
}

TExtent AutomaticExtent(std::span<const TSeriesExtent> series, TDirection direction) {
  const bool anyShown =
      std::any_of(series.begin(), series.end(), [](const TSeriesExtent& s) { return s.Shown; });
  TExtent e;
  for (const TSeriesExtent& s : series) {
    if (!s.HasPoints || (anyShown && !s.Shown)) continue;
    if (direction == TDirection::Horizontal)
      e.Add(s.XLo, s.XHi);
    else
      e.Add(s.YLo, s.YHi);
  }
  return e;
}
