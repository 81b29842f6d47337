#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "points/huge_slab.h"
#include "points/min_max_pyramid.h"

// All points of one chart line, kept whole as double x and y in ascending x; a point whose x
// equals existing ones goes after them.
//
// Points live in fixed chunks of kChunk points, so a growing line never copies its history and
// wastes at most one part-filled chunk (a doubling vector holds up to twice its size while it
// grows). Past its first 2 MB a line takes its chunks from 2 MB slabs meant for huge pages, so
// a long line costs few page faults, and a short one no more than its chunks. x and y of a point share a
// cache line, since drawing visits points far apart. Per block of TMinMaxPyramid::kBlock points the store
// keeps the block's first x (to find a pixel column's points without touching the whole history) and a
// min/max pyramid over y.
class TPointStore {
 public:
  static constexpr std::size_t kChunk = 1024;
  static constexpr std::size_t kBlock = TMinMaxPyramid::kBlock;

  TPointStore();
  ~TPointStore();
  TPointStore(const TPointStore&) = delete;
  TPointStore& operator=(const TPointStore&) = delete;

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  double X(std::size_t i) const { return chunks_[i / kChunk]->P[i % kChunk].X; }
  double Y(std::size_t i) const { return chunks_[i / kChunk]->P[i % kChunk].Y; }

  // Appends when x is not below the last point's x (amortised O(1)); otherwise inserts after the
  // last point whose x is not greater, shifting the later points (O(n - position)).
  void Add(double x, double y);
  // Adds n points as Add would, one after the other, leaving out those whose x or y is not finite.
  // Point i is the doubles at x + i * stride and y + i * stride (in bytes), such as two members of
  // an array of structs. Far faster than Add when the points come in x order after the last one
  // (a log read back): they are copied in runs, and the block summaries are made once per block.
  void AddRun(const unsigned char* x, const unsigned char* y, std::size_t stride, std::size_t n);
  void Clear();

  std::size_t LowerBound(double x) const;  // first index with X >= x (Size() if none)
  std::size_t UpperBound(double x) const;  // first index with X > x (Size() if none)

  // The first index in [from, end) whose x satisfies `beyond` (end if none), for a predicate that
  // is false up to some x and true from there on. Gallops over the blocks' first x values, then
  // bisects inside one block: O(log distance), with few visits to the points themselves.
  template <class Beyond>
  std::size_t FirstBeyond(std::size_t from, std::size_t end, Beyond beyond) const;

  // Extremes of all points; only when not Empty().
  double MinX() const { return X(0); }
  double MaxX() const { return X(size_ - 1); }
  double MinY() const { return minY_; }
  double MaxY() const { return maxY_; }

  // Lowest and highest point of [first, end), first < end <= Size().
  TMinMax MinMax(std::size_t first, std::size_t end) const;
  // The lowest and highest value of [first, end), first < end <= Size(): MinMax's values (of
  // equal values such as -0 and 0, either one), without the branches that keep their places.
  TLowHigh LowHigh(std::size_t first, std::size_t end) const;

  std::size_t Bytes() const;  // heap memory held (chunks, chunk table, block summaries)

 private:
  struct TPoint {
    double X;
    double Y;
  };
  struct TChunk {
    TPoint P[kChunk];
  };
  static constexpr std::size_t kSmallChunks = THugeSlab::kBytes / sizeof(TChunk);  // allocated one by one
  static constexpr std::size_t kChunksPerSlab = THugeSlab::kBytes / sizeof(TChunk);
  void Grow();
  // Appends the leading points that are finite and in x order from MaxX() on; returns how many.
  std::size_t AppendInOrder(const unsigned char* x, const unsigned char* y, std::size_t stride,
                            std::size_t n);
  void ShiftUpFrom(std::size_t position);
  void SummariseFrom(std::size_t position);
  void FoldLaterPoints(std::size_t first, std::size_t end, TMinMax& m) const;
  void FoldValues(std::size_t first, std::size_t end, TLowHigh& m) const;

  std::vector<TChunk*> chunks_;  // in order; owned by small_ or slabs_
  std::vector<std::unique_ptr<TChunk>>
      small_;  // the first kSmallChunks chunks, and any a slab failed to give
  std::vector<THugeSlab> slabs_;
  std::size_t slabChunksTaken_ = kChunksPerSlab;  // of the last slab
  std::size_t size_ = 0;
  double minY_ = 0;
  double maxY_ = 0;
  std::vector<double> blockX_;  // x of each block's first point
  TMinMaxPyramid pyramid_;
};

template <class Beyond>
std::size_t TPointStore::FirstBeyond(std::size_t from, std::size_t end, Beyond beyond) const {
  if (from >= end) return end;
  if (beyond(X(from))) return from;
  // Blocks whose first point lies after `from`: gallop to the first whose first x is beyond.
  std::size_t lastBlock = (end - 1) / kBlock;  // the block holding end - 1
  std::size_t known = from / kBlock;           // a block whose start is not beyond
  std::size_t step = 1;
  std::size_t probe = known + 1;
  while (probe <= lastBlock && !beyond(blockX_[probe])) {
    known = probe;
    step *= 2;
    probe = known + step;
  }
  std::size_t hiBlock = std::min(probe, lastBlock + 1);  // first block known (or assumed) beyond
  while (known + 1 < hiBlock) {
    const std::size_t mid = known + (hiBlock - known) / 2;
    if (beyond(blockX_[mid]))
      hiBlock = mid;
    else
      known = mid;
  }
  // The answer lies in block `known` after `from`, or is the start of the next block. Its points
  // are asked from memory all at once, not one bisection step after another.
  const char* block =
      reinterpret_cast<const char*>(&chunks_[known * kBlock / kChunk]->P[known * kBlock % kChunk]);
  for (std::size_t b = 0; b < kBlock * sizeof(TPoint); b += 64) __builtin_prefetch(block + b);
  std::size_t lo = std::max(from + 1, known * kBlock);
  std::size_t hi = std::min(end, (known + 1) * kBlock);
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (beyond(X(mid)))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}
