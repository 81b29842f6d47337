#pragma once

#include <optional>

#include "frame/settings.h"

// The chart following the measurement, at the start of every row whose channel 1 answered.

struct TRange {
  double Min;
  double Max;
};

// The temperature axis: the manual range when it is switched on (a reversed range is taken the
// right way round), else nothing, meaning automatic. Fields that hold no number leave the axis
// automatic for this row rather than stopping the measuring.
std::optional<TRange> ManualTemperatureRange(const TSettings& settings);

// The time axis after the row start `now`: a floating window of the set length, or a growing
// window from `measureStart` that widens to 2.5 times the time so far when `now` reaches its
// right edge. A window length that is no whole number leaves the window as it is; a negative one
// counts as 0.
TRange NextTimeWindow(const TRange& current, double now, double measureStart, const TSettings& settings);
