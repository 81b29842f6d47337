/*
 * Keeps the lowest and highest y, with their indices, for each block of kBlock points, and builds
 * a binary tree of these summaries bottom-up as points arrive in index order. levels_[0] holds one
 * entry per block, and its last entry may still be open. Each higher level holds only parents
 * whose two children are complete. Truncate drops whatever a rewrite from some point onward makes
 * stale.
 */
#include "ui/chart/min_max_pyramid.h"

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

void TMinMaxPyramid::AppendRun(std::size_t at, const unsigned char* y, std::size_t stride, std::size_t n) {
  if (levels_.empty()) levels_.emplace_back();
  std::size_t i = 0;
  while (i < n) {
    // The points of the run that fall into the block of `at + i`, folded in one tight loop.
    const std::size_t first = at + i;
    const std::size_t end = std::min(at + n, (first / kBlock + 1) * kBlock);
    const auto index = static_cast<std::uint32_t>(first);
    const double v0 = DoubleAt(y + i * stride);
    TMinMax m{v0, v0, index, index};
    // Indices only grow here, so a tie never replaces: strict comparisons keep the first occurrence.
    for (std::size_t k = first + 1; k < end; ++k) {
      const double v = DoubleAt(y + (k - at) * stride);
      if (v < m.Lo) {
        m.Lo = v;
        m.LoAt = static_cast<std::uint32_t>(k);
      }
      if (v > m.Hi) {
        m.Hi = v;
        m.HiAt = static_cast<std::uint32_t>(k);
      }
    }
    if (first % kBlock == 0)
      levels_[0].push_back(m);
    else
      FoldRun(levels_[0].back(), m);
    if (end % kBlock == 0) Completed(end / kBlock - 1);
    i = end - at;
  }
}

// A node with an odd index is a right child. For example, block 7 builds level-1 node 3 from nodes
// 6 and 7, then level-2 node 1, then level-3 node 0, and stops at the even 0.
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

// A parent exists only when both of its children are complete, so level l keeps keptBlocks >> l
// nodes. The return value is the first index to append again from.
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

// Walks the range [firstBlock, endBlock) bottom-up. An odd left edge or an odd right end is folded
// on its own, then both ends halve. For example, [3, 10) folds block 3, level-1 node 4 (blocks 8
// to 9) and level-2 node 1 (blocks 4 to 7).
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
