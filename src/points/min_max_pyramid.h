#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The lowest and the highest value of a run of points and where they are (first occurrence).
// 32-bit indices keep a summary small; a line would need 64 GB of points to outgrow them.
struct TMinMax {
  double Lo;
  double Hi;
  std::uint32_t LoAt;
  std::uint32_t HiAt;
};

// The lowest and the highest value of a run of points, without where they are: for a caller that
// shows only the values, found without a branch per value.
struct TLowHigh {
  double Lo;
  double Hi;
};

// The double stored at p (any alignment): a member of a struct in an array, reached by its stride.
inline double DoubleAt(const unsigned char* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Folds the value `y` of point `at` into `m`; ties keep the earlier point, so the answer does not
// depend on the order in which parts of a run are merged.
inline void FoldPoint(TMinMax& m, double y, std::uint32_t at) {
  if (y < m.Lo || (y == m.Lo && at < m.LoAt)) {
    m.Lo = y;
    m.LoAt = at;
  }
  if (y > m.Hi || (y == m.Hi && at < m.HiAt)) {
    m.Hi = y;
    m.HiAt = at;
  }
}

inline void FoldRun(TMinMax& m, const TMinMax& run) {
  if (run.Lo < m.Lo || (run.Lo == m.Lo && run.LoAt < m.LoAt)) {
    m.Lo = run.Lo;
    m.LoAt = run.LoAt;
  }
  if (run.Hi > m.Hi || (run.Hi == m.Hi && run.HiAt < m.HiAt)) {
    m.Hi = run.Hi;
    m.HiAt = run.HiAt;
  }
}

// Minimum and maximum of the y values of a line in blocks of kBlock points, and of pairs of blocks,
// pairs of pairs and so on, so that the extremes of any run of whole blocks come from O(log n)
// summaries. A summary above the first level exists once both of its halves are complete, which
// keeps appending at amortised O(1) and needs no summary for a half-filled block above level 0.
class TMinMaxPyramid {
 public:
  // A pixel column scans its two part-filled blocks point by point: small blocks keep that short,
  // and at 24 bytes a summary, 32 points a block cost about 1.5 bytes a point over all levels.
  static constexpr std::size_t kBlock = 32;

  // Adds point `at` (always the next index: 0, 1, 2, ...) with value y.
  void Append(std::size_t at, double y);
  // Adds points at, at + 1, ..., at + n - 1 (at is the next index, n >= 1) whose values are the
  // finite doubles at y, y + stride, ..., y + (n - 1) * stride (in bytes); returns their extremes.
  TMinMax AppendRun(std::size_t at, const unsigned char* y, std::size_t stride, std::size_t n);

  // Forgets every summary that covers a point at index >= `count`; returns the index from which
  // the points must be appended again (the start of the block that held `count`).
  std::size_t Truncate(std::size_t count);

  void Clear();

  // Folds the extremes of the complete blocks [firstBlock, endBlock) into `m`.
  void FoldBlocks(std::size_t firstBlock, std::size_t endBlock, TMinMax& m) const;
  // Folds the extremes of the complete blocks [firstBlock, endBlock) into `m`, values only.
  void FoldBlockValues(std::size_t firstBlock, std::size_t endBlock, TLowHigh& m) const;

  std::size_t Bytes() const;  // heap memory held

 private:
  void Completed(std::size_t block);  // block `block` of level 0 got its last point

  std::vector<std::vector<TMinMax>> levels_;  // levels_[0]: blocks of kBlock points
};
