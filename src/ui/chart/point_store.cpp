#include "ui/chart/point_store.h"

#include <cstring>

TPointStore::TPointStore() = default;
TPointStore::~TPointStore() = default;

void TPointStore::Grow() {
  // Uninitialised on purpose: every slot is written before it is read.
  if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::unique_ptr<TChunk>(new TChunk));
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

std::size_t TPointStore::Bytes() const {
  return chunks_.size() * sizeof(TChunk) + chunks_.capacity() * sizeof(chunks_[0]) +
         blockX_.capacity() * sizeof(double) + pyramid_.Bytes();
}
