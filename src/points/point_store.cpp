#include "points/point_store.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstring>
#include <limits>

TPointStore::TPointStore() = default;
TPointStore::~TPointStore() = default;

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
  if (size_ == 0 || !(x < MaxX())) {
    chunks_[size_ / kChunk]->P[size_ % kChunk] = {x, y};
    if (size_ % kBlock == 0) blockX_.push_back(x);
    pyramid_.Append(size_, y);
    ++size_;
    return;
  }
  const std::size_t position = UpperBound(x);
  ShiftUpFrom(position);
  chunks_[position / kChunk]->P[position % kChunk] = {x, y};
  ++size_;
  SummariseFrom(position);
}

namespace {

// Copies the leading points of x, y (n of them, `stride` bytes apart) that are finite and in x
// order from `last` on into `slot`; returns how many, and `last` becomes the last one's x.
template <class TPoint>
std::size_t CopyInOrder(TPoint* slot, const unsigned char* x, const unsigned char* y, std::size_t stride,
                        std::size_t n, double& last) {
  std::size_t k = 0;
#if defined(__SSE2__)
  if (stride == sizeof(double)) {
    // Columns of doubles, as a replay gives them: two points per step, one test for both.
    const double* xs = reinterpret_cast<const double*>(x);
    const double* ys = reinterpret_cast<const double*>(y);
    const __m128d zero = _mm_setzero_pd();
    __m128d before = _mm_set1_pd(last);  // high half: the x before the next pair
    for (; k + 2 <= n; k += 2) {
      const __m128d px = _mm_loadu_pd(xs + k);
      const __m128d py = _mm_loadu_pd(ys + k);
      const __m128d finite =
          _mm_and_pd(_mm_cmpeq_pd(_mm_sub_pd(px, px), zero), _mm_cmpeq_pd(_mm_sub_pd(py, py), zero));
      const __m128d ordered = _mm_cmpge_pd(px, _mm_shuffle_pd(before, px, 1));  // x0 >= last, x1 >= x0
      if (_mm_movemask_pd(_mm_and_pd(finite, ordered)) != 3) break;             // one by one below
      _mm_storeu_pd(&slot[k].X, _mm_unpacklo_pd(px, py));
      _mm_storeu_pd(&slot[k + 1].X, _mm_unpackhi_pd(px, py));
      before = px;
    }
    if (k > 0) last = xs[k - 1];
  }
#endif
  for (; k < n; ++k) {
    const double px = DoubleAt(x + k * stride);
    const double py = DoubleAt(y + k * stride);
    // v - v is 0 exactly for a finite v (NaN for NaN and the infinities); one test for all three.
    if (!(px - px == 0 && py - py == 0 && px >= last)) break;
    slot[k] = {px, py};
    last = px;
  }
  return k;
}

}  // namespace

void TPointStore::AddRun(const unsigned char* x, const unsigned char* y, std::size_t stride, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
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
  std::size_t done = 0;
  while (done < n) {
    Grow();
    TPoint* slot = &chunks_[size_ / kChunk]->P[size_ % kChunk];
    const std::size_t room = std::min(n - done, kChunk - size_ % kChunk);
    const std::size_t k = CopyInOrder(slot, x + done * stride, y + done * stride, stride, room, last);
    size_ += k;
    done += k;
    if (k < room) break;
  }
  if (done == 0) return 0;
  for (std::size_t b = (first + kBlock - 1) / kBlock * kBlock; b < size_; b += kBlock)
    blockX_.push_back(DoubleAt(x + (b - first) * stride));
  const TMinMax run = pyramid_.AppendRun(first, y, stride, done);
  minY_ = first == 0 ? run.Lo : std::min(minY_, run.Lo);
  maxY_ = first == 0 ? run.Hi : std::max(maxY_, run.Hi);
  return done;
}

// Moves points [position, size_) one place up; the slot at size_ exists (Grow ran).
void TPointStore::ShiftUpFrom(std::size_t position) {
  const std::size_t firstChunk = position / kChunk;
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

// Every point folded here comes after those already in m, so a tie never moves an extreme and
// strict comparisons do what FoldPoint does; the points are walked chunk by chunk.
void TPointStore::FoldLaterPoints(std::size_t first, std::size_t end, TMinMax& m) const {
  while (first < end) {
    const TPoint* p = chunks_[first / kChunk]->P;
    const std::size_t chunkEnd = std::min(end, (first / kChunk + 1) * kChunk);
    for (std::size_t i = first; i < chunkEnd; ++i) {
      const double y = p[i % kChunk].Y;
      if (y < m.Lo) {
        m.Lo = y;
        m.LoAt = static_cast<std::uint32_t>(i);
      }
      if (y > m.Hi) {
        m.Hi = y;
        m.HiAt = static_cast<std::uint32_t>(i);
      }
    }
    first = chunkEnd;
  }
}

TMinMax TPointStore::MinMax(std::size_t first, std::size_t end) const {
  const double y = Y(first);
  TMinMax m{y, y, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first)};
  const std::size_t firstBlock = (first + kBlock - 1) / kBlock;
  const std::size_t endBlock = end / kBlock;
  if (firstBlock >= endBlock) {
    FoldLaterPoints(first + 1, end, m);
    return m;
  }
  FoldLaterPoints(first + 1, firstBlock * kBlock, m);
  pyramid_.FoldBlocks(firstBlock, endBlock, m);
  FoldLaterPoints(endBlock * kBlock, end, m);
  return m;
}

void TPointStore::FoldValues(std::size_t first, std::size_t end, TLowHigh& m) const {
  double lo = m.Lo, hi = m.Hi;
  while (first < end) {
    const TPoint* p = chunks_[first / kChunk]->P;
    const std::size_t chunkEnd = std::min(end, (first / kChunk + 1) * kChunk);
    for (std::size_t i = first; i < chunkEnd; ++i) {
      const double y = p[i % kChunk].Y;
      lo = y < lo ? y : lo;
      hi = y > hi ? y : hi;
    }
    first = chunkEnd;
  }
  m = {lo, hi};
}

TLowHigh TPointStore::LowHigh(std::size_t first, std::size_t end) const {
  TLowHigh m{Y(first), Y(first)};
  const std::size_t firstBlock = (first + kBlock - 1) / kBlock;
  const std::size_t endBlock = end / kBlock;
  if (firstBlock >= endBlock) {
    FoldValues(first + 1, end, m);
    return m;
  }
  FoldValues(first + 1, firstBlock * kBlock, m);
  pyramid_.FoldBlockValues(firstBlock, endBlock, m);
  FoldValues(endBlock * kBlock, end, m);
  return m;
}

std::size_t TPointStore::Bytes() const {
  return small_.size() * sizeof(TChunk) + small_.capacity() * sizeof(small_[0]) +
         slabs_.size() * THugeSlab::kBytes + slabs_.capacity() * sizeof(slabs_[0]) +
         chunks_.capacity() * sizeof(chunks_[0]) + blockX_.capacity() * sizeof(double) + pyramid_.Bytes();
}
