/*
 * Splits an x-ordered range of points into device-pixel columns, reduces each column to the few
 * vertices that draw it, and widens a visible x range by one point on each side. Column boundaries
 * are found by searching for the first point past each column, so the cost grows with the number
 * of columns rather than the number of points.
 */
#include "ui/chart/column_vertices.h"

#include <algorithm>
#include <cmath>

void PixelColumns(const TPointStore& points, std::size_t first, std::size_t end, const TColumnGrid& grid,
                  std::vector<TColumn>& out) {
  std::size_t s = first;
  while (s < end) {
    // Compare scaled offsets, not floored columns: floor(v) > c exactly when v >= c + 1, and the
    // mapping rises with x, so "beyond the column" rises with the index.
    const double next = std::floor((points.X(s) - grid.Origin) * grid.ColumnsPerUnit) + 1;
    const std::size_t e = points.FirstBeyond(
        s + 1, end, [&](double x) { return (x - grid.Origin) * grid.ColumnsPerUnit >= next; });
    TColumn column{s, e, {}};
    if (column.Dense()) column.Extremes = points.MinMax(s, e);
    out.push_back(column);
    s = e;
  }
}

void AppendVertices(const TColumn& column, std::vector<std::size_t>& out) {
  if (!column.Dense()) {
    for (std::size_t i = column.First; i < column.End; ++i) out.push_back(i);
    return;
  }
  std::size_t inner[2] = {column.Extremes.LoAt, column.Extremes.HiAt};
  // Lowest and highest are put in index order so the polyline keeps the points' order.
  if (inner[0] > inner[1]) std::swap(inner[0], inner[1]);
  out.push_back(column.First);
  for (std::size_t i : inner)
    if (i != out.back() && i != column.End - 1) out.push_back(i);
  out.push_back(column.End - 1);
}

TIndexRange VisibleRange(const TPointStore& points, double lo, double hi) {
  std::size_t first = points.LowerBound(lo);
  std::size_t end = points.UpperBound(hi);
  // One more point on either side draws the segments that cross the view's edges.
  if (first > 0) --first;
  if (end < points.Size()) ++end;
  return {first, end};
}
