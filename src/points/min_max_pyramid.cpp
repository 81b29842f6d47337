#include "points/min_max_pyramid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

void TMinMaxPyramid::Append(std::size_t at, double y) {
  if (levels_.empty()) levels_.emplace_back();
  const auto index = static_cast<std::uint32_t>(at);
  if (at % kBlock == 0) {
    levels_[0].push_back({y, y, index, index});
  } else {
    FoldPoint(levels_[0].back(), y, index);
  }
  if (at % kBlock == kBlock - 1) Completed(at / kBlock);
}

namespace {

// The extremes of n >= 1 finite values at y, y + stride, ... whose first is point `at`: what
// folding them one by one gives. Four minima and maxima side by side rather than one chain of
// comparisons, each waiting for the one before; then the first point of each extreme, as the
// chain's strict comparisons would have kept it (-0 and 0 count as equal there and here).
TMinMax Extremes(std::size_t at, const unsigned char* y, std::size_t stride, std::size_t n) {
  double lo[4], hi[4];
  lo[0] = lo[1] = lo[2] = lo[3] = hi[0] = hi[1] = hi[2] = hi[3] = DoubleAt(y);
  std::size_t i = 0;
#if defined(__SSE2__)
  if (stride == sizeof(double)) {  // a column of doubles: two at a time
    __m128d l0 = _mm_set1_pd(lo[0]), l1 = l0, h0 = l0, h1 = l0;
    for (; i + 4 <= n; i += 4) {
      const __m128d a = _mm_loadu_pd(reinterpret_cast<const double*>(y) + i);
      const __m128d b = _mm_loadu_pd(reinterpret_cast<const double*>(y) + i + 2);
      l0 = _mm_min_pd(a, l0);
      l1 = _mm_min_pd(b, l1);
      h0 = _mm_max_pd(a, h0);
      h1 = _mm_max_pd(b, h1);
    }
    _mm_storeu_pd(lo, l0);
    _mm_storeu_pd(lo + 2, l1);
    _mm_storeu_pd(hi, h0);
    _mm_storeu_pd(hi + 2, h1);
  }
#endif
  for (; i + 4 <= n; i += 4)
    for (std::size_t q = 0; q < 4; ++q) {
      const double v = DoubleAt(y + (i + q) * stride);
      lo[q] = v < lo[q] ? v : lo[q];
      hi[q] = v > hi[q] ? v : hi[q];
    }
  for (; i < n; ++i) {
    const double v = DoubleAt(y + i * stride);
    lo[0] = v < lo[0] ? v : lo[0];
    hi[0] = v > hi[0] ? v : hi[0];
  }
  const double l = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
  const double h = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
  std::size_t a = 0, b = 0;
  while (a + 1 < n && !(DoubleAt(y + a * stride) == l)) ++a;
  while (b + 1 < n && !(DoubleAt(y + b * stride) == h)) ++b;
  return {DoubleAt(y + a * stride), DoubleAt(y + b * stride), static_cast<std::uint32_t>(at + a),
          static_cast<std::uint32_t>(at + b)};
}

}  // namespace

TMinMax TMinMaxPyramid::AppendRun(std::size_t at, const unsigned char* y, std::size_t stride, std::size_t n) {
  if (levels_.empty()) levels_.emplace_back();
  TMinMax all{};
  std::size_t i = 0;
  while (i < n) {
    // The points of the run that fall into the block of `at + i`.
    const std::size_t first = at + i;
    const std::size_t end = std::min(at + n, (first / kBlock + 1) * kBlock);
    const TMinMax m = Extremes(first, y + i * stride, stride, end - first);
    if (first % kBlock == 0)
      levels_[0].push_back(m);
    else
      FoldRun(levels_[0].back(), m);
    if (end % kBlock == 0) Completed(end / kBlock - 1);
    if (i == 0)
      all = m;
    else
      FoldRun(all, m);
    i = end - at;
  }
  return all;
}

void TMinMaxPyramid::Completed(std::size_t block) {
  // Every completed right half makes its parent.
  std::size_t level = 0;
  std::size_t node = block;
  while (node & 1) {
    TMinMax parent = levels_[level][node - 1];
    FoldRun(parent, levels_[level][node]);
    if (levels_.size() == level + 1) levels_.emplace_back();
    levels_[level + 1].push_back(parent);
    ++level;
    node >>= 1;
  }
}

std::size_t TMinMaxPyramid::Truncate(std::size_t count) {
  const std::size_t keptBlocks = count / kBlock;
  for (std::size_t level = 0; level < levels_.size(); ++level) {
    const std::size_t kept = keptBlocks >> level;
    if (levels_[level].size() > kept) levels_[level].resize(kept);
  }
  return keptBlocks * kBlock;
}

void TMinMaxPyramid::Clear() {
  levels_.clear();
  levels_.shrink_to_fit();
}

void TMinMaxPyramid::FoldBlocks(std::size_t firstBlock, std::size_t endBlock, TMinMax& m) const {
  std::size_t level = 0;
  while (firstBlock < endBlock) {
    const std::vector<TMinMax>& nodes = levels_[level];
    if (firstBlock & 1) FoldRun(m, nodes[firstBlock++]);
    if (endBlock & 1) FoldRun(m, nodes[--endBlock]);
    firstBlock >>= 1;
    endBlock >>= 1;
    ++level;
  }
}

void TMinMaxPyramid::FoldBlockValues(std::size_t firstBlock, std::size_t endBlock, TLowHigh& m) const {
  double lo = m.Lo, hi = m.Hi;
  for (std::size_t level = 0; firstBlock < endBlock; ++level) {
    const TMinMax* nodes = levels_[level].data();
    if (firstBlock & 1) {
      const TMinMax& n = nodes[firstBlock++];
      lo = n.Lo < lo ? n.Lo : lo;
      hi = n.Hi > hi ? n.Hi : hi;
    }
    if (endBlock & 1) {
      const TMinMax& n = nodes[--endBlock];
      lo = n.Lo < lo ? n.Lo : lo;
      hi = n.Hi > hi ? n.Hi : hi;
    }
    firstBlock >>= 1;
    endBlock >>= 1;
  }
  m = {lo, hi};
}

std::size_t TMinMaxPyramid::Bytes() const {
  std::size_t bytes = levels_.capacity() * sizeof(std::vector<TMinMax>);
  for (const auto& level : levels_) bytes += level.capacity() * sizeof(TMinMax);
  return bytes;
}
