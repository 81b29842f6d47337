#include "ui/chart/min_max_pyramid.h"

void TMinMaxPyramid::Append(std::size_t at, double y) {
  if (levels_.empty()) levels_.emplace_back();
  const auto index = static_cast<std::uint32_t>(at);
  if (at % kBlock == 0) {
    levels_[0].push_back({y, y, index, index});
  } else {
    FoldPoint(levels_[0].back(), y, index);
  }
  if (at % kBlock != kBlock - 1) return;
  // The block is complete: every completed right half makes its parent.
  std::size_t level = 0;
  std::size_t node = at / kBlock;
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

std::size_t TMinMaxPyramid::Bytes() const {
  std::size_t bytes = levels_.capacity() * sizeof(std::vector<TMinMax>);
  for (const auto& level : levels_) bytes += level.capacity() * sizeof(TMinMax);
  return bytes;
}
