#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/colours.h"
#include "web/local_time.h"

class TPointStore;

// One line as /api/series gives it: its points' x are chart days counted from `origin` (0 for a
// live run: days since 1899-12-30, local time).
struct TSeriesLine {
  int Channel;
  const std::string* Name;
  TColor Colour;
  const TPointStore* Points;
};

// The lines' points in [fromMs, toMs] (default: from the first point to the last of all lines),
// cut into `width` columns of equal time; each column that holds points gives
// [tFirstMs, tLastMs, first, low, high, last]. Column c holds the points from its start on and
// before the next column's start; the last one holds those up to toMs too. O(lines * width *
// log points): a month costs what an hour costs.
std::string SeriesJson(const std::vector<TSeriesLine>& lines, double origin,
                       std::optional<std::int64_t> fromMs, std::optional<std::int64_t> toMs, int width,
                       TLocalTime& time);

// The chart x at which column c of `width` between fromMs and toMs starts (c = width: toMs).
double ColumnStartX(double fromMs, double toMs, int width, int c, double origin, TLocalTime& time);
