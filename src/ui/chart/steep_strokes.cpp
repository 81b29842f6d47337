#include "ui/chart/steep_strokes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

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

// Positions in the rows between a stroke's ends are fixed point, 1 << kShift to the pixel; the
// cut's coverage is worked out in 256ths of a pixel, which a byte holds to within one step.
constexpr int kShift = 16;
constexpr std::int64_t kOne = std::int64_t(1) << kShift;

// Adds a cut from `start` (0..255, 256ths into pixel p[0]) `span` 256ths wide, at most 768, to
// the four pixels from p on, each capped at full: 256 - start of the first pixel, then what is
// left of start + span, up to 256 a pixel.
inline void AddCut(std::uint8_t* p, int start, int span) {
#if defined(__SSE2__)
  const __m128i end =
      _mm_sub_epi16(_mm_set1_epi16(std::int16_t(start + span)), _mm_setr_epi16(0, 256, 512, 768, 0, 0, 0, 0));
  const __m128i covered = _mm_sub_epi16(
      _mm_min_epi16(_mm_max_epi16(end, _mm_setzero_si128()), _mm_set1_epi16(256)), _mm_cvtsi32_si128(start));
  std::int32_t old;
  std::memcpy(&old, p, 4);
  const std::int32_t sum =
      _mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(old), _mm_packus_epi16(covered, covered)));
  std::memcpy(p, &sum, 4);
#else
  for (int j = 0; j < 4; ++j) {
    const int covered = std::clamp(start + span - 256 * j, 0, 256) - (j == 0 ? start : 0);
    p[j] = std::uint8_t(std::min(255, p[j] + covered));
  }
#endif
}

// AddCut for two rows at once, `p` with a cut from `start` and `q` with one from `next`: the
// sixteen-bit lanes hold both rows' four pixels, so the cuts share the work of one.
inline void AddCuts(std::uint8_t* p, int start, std::uint8_t* q, int next, int span) {
#if defined(__SSE2__)
  const __m128i pair = _mm_cvtsi32_si128((start + span) | (next + span) << 16);
  const __m128i twice = _mm_unpacklo_epi16(pair, pair);
  const __m128i ends = _mm_unpacklo_epi32(twice, twice);  // the first row's end four times, the next's
  const __m128i steps = _mm_setr_epi16(0, 256, 512, 768, 0, 256, 512, 768);
  const __m128i covered = _mm_sub_epi16(
      _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(ends, steps), _mm_setzero_si128()), _mm_set1_epi16(256)),
      _mm_unpacklo_epi64(_mm_cvtsi32_si128(start), _mm_cvtsi32_si128(next)));
  std::int32_t a, b;
  std::memcpy(&a, p, 4);
  std::memcpy(&b, q, 4);
  const __m128i sum = _mm_adds_epu8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)),
                                    _mm_packus_epi16(covered, covered));
  a = _mm_cvtsi128_si32(sum);
  b = _mm_cvtsi128_si32(_mm_srli_epi64(sum, 32));
  std::memcpy(p, &a, 4);
  std::memcpy(q, &b, 4);
#else
  AddCut(p, start, span);
  AddCut(q, next, span);
#endif
}

// Covers the whole rows [from, to) of a stroke whose cut begins at `lo` (fixed point) in row
// `from`, moves by `step` a row and is `span` wide, at most three pixels: all but the two end
// rows of a stroke, one word of four pixels a row without a branch on how the cut falls.
void LayRows(TStrokeCoverage& c, int from, int to, std::int64_t lo, std::int64_t step, std::int64_t span) {
  const int width = c.Width;
  const std::int64_t limit = std::int64_t(width) << kShift;
  const int span256 = int((span + (kOne >> 9)) >> (kShift - 8));
  std::uint8_t* line = c.Alpha.data() + std::size_t(from) * std::size_t(width);
  const std::int64_t last = lo + step * (to - 1 - from);
  if (std::min(lo, last) >= 0 && std::max(lo, last) + span <= limit) {
    // Inside the map from end to end, as nearly every stroke is: nothing to check a row.
    int row = from;
    for (; row + 1 < to; row += 2, lo += 2 * step, line += 2 * width)
      AddCuts(line + (lo >> kShift), int(lo >> (kShift - 8)) & 255, line + width + ((lo + step) >> kShift),
              int((lo + step) >> (kShift - 8)) & 255, span256);
    if (row < to) AddCut(line + (lo >> kShift), int(lo >> (kShift - 8)) & 255, span256);
    return;
  }
  for (int row = from; row < to; ++row, lo += step, line += width) {
    if (lo >= 0 && lo + span <= limit) {
      AddCut(line + (lo >> kShift), int(lo >> (kShift - 8)) & 255, span256);
    } else {  // cut by the map's edge
      const double x = double(lo) / double(kOne);
      Lay(c, row, x, x + double(span) / double(kOne), 1);
    }
  }
}

}  // namespace

void ResetCoverage(TStrokeCoverage& c, int width, int height) {
  if (c.Width != width || c.Height != height) {
    c.Width = width;
    c.Height = height;
    // Three more bytes: the last pixel's word of four reaches past it (adding nothing there).
    c.Alpha.assign(std::size_t(width) * std::size_t(height) + 3, 0);
  } else {
    for (int row = c.Top; row < c.Bottom; ++row)
      std::fill_n(c.Alpha.data() + std::size_t(row) * std::size_t(width) + c.Left, c.Right - c.Left, 0);
  }
  c.Left = c.Right = c.Top = c.Bottom = 0;
}

void FillCoverage(TStrokeCoverage& c, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, c.Width);
  bottom = std::min(bottom, c.Height);
  if (left >= right || top >= bottom) return;
  Touch(c, top, left, right - 1);
  Touch(c, bottom - 1, left, right - 1);
  std::uint8_t* line = c.Alpha.data() + std::size_t(top) * std::size_t(c.Width) + left;
  const int n = right - left;
  if (n > 4) {
    for (int row = top; row < bottom; ++row, line += c.Width) std::memset(line, 255, std::size_t(n));
    return;
  }
  // A bar a few pixels wide, as most are: one word a row rather than a call.
  static_assert(std::endian::native == std::endian::little, "the word's low byte is its first pixel");
  const std::uint32_t mask = std::uint32_t(0xFFFFFFFFu >> (32 - 8 * n));
  for (int row = top; row < bottom; ++row, line += c.Width) {
    std::uint32_t word;
    std::memcpy(&word, line, 4);
    word |= mask;
    std::memcpy(line, &word, 4);
  }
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
  // Whole rows in fixed point, the two partial end rows as they come.
  const int wholeFrom = std::clamp(int(std::ceil(ay)), firstRow, endRow);
  const double span = 2 * half;
  const int wholeTo = span <= 3 ? std::clamp(int(std::floor(by)), wholeFrom, endRow) : wholeFrom;
  if (wholeFrom < wholeTo) {
    const double lo = ax + (wholeFrom + 0.5 - ay) * slope - half;
    LayRows(c, wholeFrom, wholeTo, std::llround(lo * kOne), std::llround(slope * kOne),
            std::llround(span * kOne));
  }
  for (int row = firstRow; row < endRow; ++row) {
    if (row == wholeFrom) row = wholeTo;
    if (row >= endRow) break;
    const double top = std::max(ay, double(row)), bottom = std::min(by, double(row + 1));
    if (!(bottom > top)) continue;
    const double xc = ax + ((top + bottom) / 2 - ay) * slope;
    Lay(c, row, xc - half, xc + half, std::min(1.0, bottom - top));
  }
}
