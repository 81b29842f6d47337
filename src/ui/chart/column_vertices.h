#pragma once

#include <cstddef>
#include <vector>

#include "points/point_store.h"

// Where a line's x values fall in pixel columns: column(x) = floor((x - Origin) * ColumnsPerUnit).
struct TColumnGrid {
  double Origin;
  double ColumnsPerUnit;  // > 0
};

// The points of one pixel column: [First, End), and when it holds more than kAllPoints points
// its lowest and highest point.
struct TColumn {
  static constexpr std::size_t kAllPoints = 4;
  std::size_t First;
  std::size_t End;
  TMinMax Extremes;  // only when End - First > kAllPoints
  bool Dense() const { return End - First > kAllPoints; }
};

// Splits [first, end) into pixel columns. Cost: O(columns * log n), whatever the number of points
// in a column.
void PixelColumns(const TPointStore& points, std::size_t first, std::size_t end, const TColumnGrid& grid,
                  std::vector<TColumn>& out);

// The points of `column` that draw the same 2-pixel polyline as all of them: the first, the lowest,
// the highest and the last point, in index order (a column of at most four points keeps them all).
// Appends their indices to `out`.
void AppendVertices(const TColumn& column, std::vector<std::size_t>& out);

// The points that the visible x range [lo, hi] needs: those inside plus one on either side, so
// the lines into and out of the view are drawn. Returns [first, end).
struct TIndexRange {
  std::size_t First;
  std::size_t End;
};
TIndexRange VisibleRange(const TPointStore& points, double lo, double hi);
