#include "ui/chart/steep_strokes.h"

#include <algorithm>
#include <cmath>

namespace {

void Touch(TStrokeCoverage& c, int row, int first, int last) {
  if (c.Left >= c.Right) {
    c.Left = first;
    c.Right = last + 1;
    c.Top = row;
    c.Bottom = row + 1;
    return;
  }
  c.Left = std::min(c.Left, first);
  c.Right = std::max(c.Right, last + 1);
  c.Top = std::min(c.Top, row);
  c.Bottom = std::max(c.Bottom, row + 1);
}

// Adds `fraction` of a pixel (0..1) to `p`, full at 255.
inline void Add(std::uint8_t& p, double fraction) {
  p = std::uint8_t(std::min(255, p + int(fraction * 255 + 0.5)));
}

// Adds [lo, hi) of row `row`, `weight` of its height, to the map. Coverage adds up where strokes
// overlap, as the painter's winding fill of one polyline adds up the parts of its outline that
// overlap in a pixel: a zigzag's neighbouring strokes fill the pixel between them.
void Lay(TStrokeCoverage& c, int row, double lo, double hi, double weight) {
  lo = std::max(lo, 0.0);
  hi = std::min(hi, double(c.Width));
  if (!(hi > lo)) return;
  const int first = int(lo);
  const int last = std::max(first, int(std::ceil(hi)) - 1);
  std::uint8_t* line = c.Alpha.data() + std::size_t(row) * std::size_t(c.Width);
  if (first == last) {
    Add(line[first], (hi - lo) * weight);
    return;
  }
  Add(line[first], (first + 1 - lo) * weight);
  for (int p = first + 1; p < last; ++p) Add(line[p], weight);
  Add(line[last], (hi - last) * weight);
}

}  // namespace

void ResetCoverage(TStrokeCoverage& c, int width, int height) {
  if (c.Width != width || c.Height != height) {
    c.Width = width;
    c.Height = height;
    c.Alpha.assign(std::size_t(width) * std::size_t(height), 0);
  } else {
    for (int row = c.Top; row < c.Bottom; ++row)
      std::fill_n(c.Alpha.data() + std::size_t(row) * std::size_t(width) + c.Left, c.Right - c.Left, 0);
  }
  c.Left = c.Right = c.Top = c.Bottom = 0;
}

bool IsSteep(double ax, double ay, double bx, double by) {
  const double dx = std::abs(bx - ax), dy = std::abs(by - ay);
  return dy >= 4 && dx * 2 <= dy;
}

void AddSteepStroke(TStrokeCoverage& c, double ax, double ay, double bx, double by, double width) {
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const double slope = (bx - ax) / (by - ay);  // x per row
  // A horizontal cut through a stroke slanted by `slope` is wider than the stroke.
  const double half = width / 2 * std::sqrt(1 + slope * slope);
  const int firstRow = std::max(0, int(std::floor(ay)));
  const int endRow = std::min(c.Height, int(std::ceil(by)));
  if (firstRow >= endRow) return;
  const int left = std::max(0, int(std::min(ax, bx) - half)),
            right = std::min(c.Width - 1, int(std::max(ax, bx) + half));
  if (left > right) return;
  Touch(c, firstRow, left, right);
  Touch(c, endRow - 1, left, right);
  for (int row = firstRow; row < endRow; ++row) {
    const double top = std::max(ay, double(row)), bottom = std::min(by, double(row + 1));
    if (!(bottom > top)) continue;
    const double xc = ax + ((top + bottom) / 2 - ay) * slope;
    Lay(c, row, xc - half, xc + half, std::min(1.0, bottom - top));
  }
}
