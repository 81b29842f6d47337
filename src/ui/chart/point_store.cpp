/*
 * Stores points sorted by x in chunks of kChunk slots reached through chunks_. Alongside them it
 * keeps the running y range, the x at each block start (blockX_) and a TMinMaxPyramid of y per
 * block. Points appended in x order take a fast path. A point with an earlier x shifts the later
 * points up and rebuilds the summaries from its block onward. MinMax combines point scans at both
 * ends with the pyramid's whole blocks.
 */
#include "ui/chart/point_store.h"

#include <cmath>
#include <cstring>
#include <limits>

TPointStore::TPointStore() = default;
TPointStore::~TPointStore() = default;

// Adds a chunk only when size_ has filled every chunk, so slot size_ exists afterwards. The first
// kSmallChunks chunks are allocated one by one. Later ones are carved from slabs, and a slab whose
// Data() is null falls back to a single chunk.
void TPointStore::Grow() {
  if (size_ < chunks_.size() * kChunk) return;
  if (chunks_.size() >= kSmallChunks) {
    if (slabChunksTaken_ == kChunksPerSlab) {
      THugeSlab slab;
      if (slab.Data()) {
        slabs_.push_back(std::move(slab));
        slabChunksTaken_ = 0;
      }
    }
    if (slabChunksTaken_ < kChunksPerSlab) {
      chunks_.push_back(static_cast<TChunk*>(slabs_.back().Data()) + slabChunksTaken_++);
      return;
    }
  }
  // Uninitialised on purpose: every slot is written before it is read.
  small_.push_back(std::unique_ptr<TChunk>(new TChunk));
  chunks_.push_back(small_.back().get());
}

void TPointStore::Add(double x, double y) {
  if (size_ == 0) {
    minY_ = maxY_ = y;
  } else {
    if (y < minY_) minY_ = y;
    if (y > maxY_) maxY_ = y;
  }
  Grow();
  // A point not below the last x is appended, recording blockX_ at each block start and feeding
  // the pyramid. Any other point is inserted in sorted order.
  if (size_ == 0 || !(x < MaxX())) {
    chunks_[size_ / kChunk]->P[size_ % kChunk] = {x, y};
    if (size_ % kBlock == 0) blockX_.push_back(x);
    pyramid_.Append(size_, y);
    ++size_;
    return;
  }
  // UpperBound places the new point after any points of equal x. The shift and the re-summarising
  // cost time in proportion to the points above it.
  const std::size_t position = UpperBound(x);
  ShiftUpFrom(position);
  chunks_[position / kChunk]->P[position % kChunk] = {x, y};
  ++size_;
  SummariseFrom(position);
}

void TPointStore::AddRun(const unsigned char* x, const unsigned char* y, std::size_t stride, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    // After one out-of-order point, each later point below the maximum goes through Add. For
    // example, x = 1, 2, 5, 3, 4 appends 1, 2 and 5, then inserts 3 and 4 one at a time.
    i += AppendInOrder(x + i * stride, y + i * stride, stride, n - i);
    if (i == n) break;
    // The point that stopped the run: left out when not finite, else one earlier than the last.
    const double px = DoubleAt(x + i * stride);
    const double py = DoubleAt(y + i * stride);
    if (std::isfinite(px) && std::isfinite(py)) Add(px, py);
    ++i;
  }
}

std::size_t TPointStore::AppendInOrder(const unsigned char* x, const unsigned char* y, std::size_t stride,
                                       std::size_t n) {
  const std::size_t first = size_;
  double last = size_ > 0 ? MaxX() : -std::numeric_limits<double>::infinity();
  double lo = size_ > 0 ? minY_ : std::numeric_limits<double>::infinity();
  double hi = size_ > 0 ? maxY_ : -std::numeric_limits<double>::infinity();
  std::size_t done = 0;
  while (done < n) {
    Grow();
    TPoint* slot = &chunks_[size_ / kChunk]->P[size_ % kChunk];
    const std::size_t room = std::min(n - done, kChunk - size_ % kChunk);
    std::size_t k = 0;
    for (; k < room; ++k) {
      const double px = DoubleAt(x + (done + k) * stride);
      const double py = DoubleAt(y + (done + k) * stride);
      // v - v is 0 exactly for a finite v (NaN for NaN and the infinities); one test for all three.
      if (!(px - px == 0 && py - py == 0 && px >= last)) break;
      slot[k] = {px, py};
      last = px;
      lo = py < lo ? py : lo;
      hi = py > hi ? py : hi;
    }
    size_ += k;
    done += k;
    if (k < room) break;
  }
  // When nothing was taken, minY_ and maxY_ must stay unchanged, since for an empty store lo and
  // hi would still be infinities.
  if (done == 0) return 0;
  minY_ = lo;
  maxY_ = hi;
  // Records the x of every block that starts inside the run. For example, with blocks of 4 and
  // first = 5, b is 8, 12 and so on.
  for (std::size_t b = (first + kBlock - 1) / kBlock * kBlock; b < size_; b += kBlock)
    blockX_.push_back(DoubleAt(x + (b - first) * stride));
  pyramid_.AppendRun(first, y, stride, done);
  return done;
}

// Moves points [position, size_) one place up; the slot at size_ exists (Grow ran).
void TPointStore::ShiftUpFrom(std::size_t position) {
  const std::size_t firstChunk = position / kChunk;
  // Chunks are walked top-down, so each chunk's last point is copied into the chunk above before
  // this chunk's own memmove overwrites it.
  for (std::size_t c = size_ / kChunk + 1; c-- > firstChunk;) {
    TChunk& chunk = *chunks_[c];
    const std::size_t top = (c == size_ / kChunk) ? size_ % kChunk : kChunk - 1;  // highest slot to fill
    const std::size_t bottom = (c == firstChunk) ? position % kChunk : 0;
    std::memmove(&chunk.P[bottom + 1], &chunk.P[bottom], (top - bottom) * sizeof(TPoint));
    // The last point of the chunk below moves into this chunk's first slot.
    if (c > firstChunk) chunk.P[0] = chunks_[c - 1]->P[kChunk - 1];
  }
}

// The block summaries from `position` on describe shifted points: build them again.
void TPointStore::SummariseFrom(std::size_t position) {
  // Truncate rounds position down to the start of its block, and blockX_ and the pyramid are
  // rebuilt from there.
  const std::size_t from = pyramid_.Truncate(position);
  blockX_.resize(from / kBlock);
  for (std::size_t i = from; i < size_; ++i) {
    if (i % kBlock == 0) blockX_.push_back(X(i));
    pyramid_.Append(i, Y(i));
  }
}

void TPointStore::Clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  small_.clear();
  small_.shrink_to_fit();
  slabs_.clear();
  slabs_.shrink_to_fit();
  // Marks the slab as full, so the first slab-phase Grow after Clear allocates a new slab.
  slabChunksTaken_ = kChunksPerSlab;
  blockX_.clear();
  blockX_.shrink_to_fit();
  pyramid_.Clear();
  size_ = 0;
  minY_ = maxY_ = 0;
}

std::size_t TPointStore::LowerBound(double x) const {
  return FirstBeyond(0, size_, [x](double v) { return !(v < x); });
}

std::size_t TPointStore::UpperBound(double x) const {
  return FirstBeyond(0, size_, [x](double v) { return x < v; });
}

void TPointStore::FoldPoints(std::size_t first, std::size_t end, TMinMax& m) const {
  for (std::size_t i = first; i < end; ++i) FoldPoint(m, Y(i), static_cast<std::uint32_t>(i));
}

// Needs first < end. Whole blocks come from the pyramid and the rest point by point. For example,
// with blocks of 4, first = 2 and end = 15 scan point 3, fold blocks 1 and 2 (points 4 to 11),
// then scan points 12 to 14.
TMinMax TPointStore::MinMax(std::size_t first, std::size_t end) const {
  const double y = Y(first);
  TMinMax m{y, y, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first)};
  const std::size_t firstBlock = (first + kBlock - 1) / kBlock;
  const std::size_t endBlock = end / kBlock;
  if (firstBlock >= endBlock) {
    FoldPoints(first + 1, end, m);
    return m;
  }
  FoldPoints(first + 1, firstBlock * kBlock, m);
  pyramid_.FoldBlocks(firstBlock, endBlock, m);
  FoldPoints(endBlock * kBlock, end, m);
  return m;
}

// Gives an estimate that counts each chunk and slab in full and every vector by its capacity.
std::size_t TPointStore::Bytes() const {
  return small_.size() * sizeof(TChunk) + small_.capacity() * sizeof(small_[0]) +
         slabs_.size() * THugeSlab::kBytes + slabs_.capacity() * sizeof(slabs_[0]) +
         chunks_.capacity() * sizeof(chunks_[0]) + blockX_.capacity() * sizeof(double) + pyramid_.Bytes();
}
