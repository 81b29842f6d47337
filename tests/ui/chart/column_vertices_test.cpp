/*
 * Checks that the column reduction, PixelColumns followed by AppendVertices per column, keeps
 * every point of a column of up to four and otherwise only the first, lowest, highest and last in
 * index order. Hand-made columns pin exact indices, a slow per-point grouping checks random data
 * at three grid densities, and a million-point case bounds the output size. VisibleRange is
 * checked to widen the view by one point on each side.
 */
#include "ui/chart/column_vertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// The points a line draws, chosen as the line does: its pixel columns, then each column's vertices.
std::vector<std::size_t> Vertices(const TPointStore& s, TColumnGrid grid) {
  std::vector<TColumn> columns;
  PixelColumns(s, 0, s.Size(), grid, columns);
  std::vector<std::size_t> out;
  for (const TColumn& c : columns) AppendVertices(c, out);
  return out;
}

// The same selection the slow way: group every point by its column.
std::vector<std::size_t> BruteForce(const TPointStore& s, TColumnGrid grid) {
  std::map<double, std::vector<std::size_t>> columns;
  for (std::size_t i = 0; i < s.Size(); ++i)
    columns[std::floor((s.X(i) - grid.Origin) * grid.ColumnsPerUnit)].push_back(i);
  std::vector<std::size_t> out;
  for (const auto& [column, members] : columns) {
    // Columns of four or fewer points keep every point.
    if (members.size() <= 4) {
      out.insert(out.end(), members.begin(), members.end());
      continue;
    }
    std::size_t lo = members.front(), hi = members.front();
    for (std::size_t i : members) {
      // Strict comparisons keep the earliest of equal lows or highs.
      if (s.Y(i) < s.Y(lo)) lo = i;
      if (s.Y(i) > s.Y(hi)) hi = i;
    }
    // The set drops repeats when first or last is also an extreme, and sorts by index so the
    // output stays in drawing order.
    std::set<std::size_t> keep{members.front(), lo, hi, members.back()};
    out.insert(out.end(), keep.begin(), keep.end());
  }
  return out;
}

TEST(ColumnVertices, DenseColumnKeepsFirstLowestHighestLastInOrder) {
  TPointStore s;
  // All ten x values from 5.0 to 5.9 fall in column 5 of the grid {0, 1}.
  const double ys[] = {3, 2, 4, 1, -2, 0, 5, 9, 2, 1};  // lowest at 4, highest at 7
  for (int i = 0; i < 10; ++i) s.Add(5 + i / 10.0, ys[i]);
  EXPECT_EQ(Vertices(s, {0, 1}), (std::vector<std::size_t>{0, 4, 7, 9}));
}

TEST(ColumnVertices, HighestBeforeLowestKeepsThatOrder) {
  TPointStore s;
  const double ys[] = {3, 8, 4, 1, -2, 0};
  for (int i = 0; i < 6; ++i) s.Add(2 + i / 10.0, ys[i]);
  // The highest, 8 at index 1, comes before the lowest, -2 at index 4, and the output keeps index
  // order.
  EXPECT_EQ(Vertices(s, {0, 1}), (std::vector<std::size_t>{0, 1, 4, 5}));
}

TEST(ColumnVertices, FirstAndLastBeingTheExtremesAreNotRepeated) {
  TPointStore s;
  for (int i = 0; i < 8; ++i) s.Add(1 + i / 10.0, i);  // rising: first lowest, last highest
  EXPECT_EQ(Vertices(s, {0, 1}), (std::vector<std::size_t>{0, 7}));
}

TEST(ColumnVertices, SparseColumnsAndGapsKeepEveryPoint) {
  TPointStore s;
  for (double x : {0.1, 0.2, 0.3, 0.9, 40.5, 41.5, 300.2}) s.Add(x, x);
  // Column 0 holds exactly four points, so none is dropped, and the other points are alone in
  // their columns.
  EXPECT_EQ(Vertices(s, {0, 1}), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(ColumnVertices, MatchesPerColumnSelectionOnRandomData) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::exponential_distribution<double> gap(4);
  TPointStore s;
  double x = 45000;
  for (int i = 0; i < 20000; ++i) {
    // Every 500th step jumps about 0.025 on average, and the others about 0.0000025.
    x += (i % 500 == 0) ? gap(random) * 0.1 : gap(random) * 1e-5;  // bursts and long gaps
    if (i % 97 == 0) x -= 1e-5;                                    // now and then a point back in time
    // Every 1000th point is lifted by 50, a spike that must survive as its column's highest.
    s.Add(x, 20 + noise(random) + (i % 1000 == 0 ? 50 : 0));
  }
  for (double perUnit : {640.0, 10'000.0, 1e6}) {
    const TColumnGrid grid{45000, perUnit};
    EXPECT_EQ(Vertices(s, grid), BruteForce(s, grid)) << perUnit;
  }
}

TEST(ColumnVertices, ManyPointsCollapseToAFewPerColumn) {
  TPointStore s;
  // x runs from 0 to just under 1, so the grid of 600 per unit gives 600 columns of about 1667
  // points each.
  for (int i = 0; i < 1'000'000; ++i) s.Add(i / 1e6, std::sin(i * 0.01));
  const std::vector<std::size_t> out = Vertices(s, {0, 600});
  EXPECT_LE(out.size(), 600u * 4);
  // Each column's first and last point differ, so at least two per column remain.
  EXPECT_GE(out.size(), 600u * 2);
}

TEST(VisibleRange, TakesOneNeighbourOnEitherSide) {
  TPointStore s;
  for (double x : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) s.Add(x, 0);
  // Points 3 and 4 (indices 2 and 3) lie inside, and indices 1 and 4 are added, so End is
  // exclusive at 5.
  const TIndexRange r = VisibleRange(s, 2.5, 4.5);
  EXPECT_EQ(r.First, 1u);
  EXPECT_EQ(r.End, 5u);
  // A view wider than the data is clamped to the whole store.
  const TIndexRange all = VisibleRange(s, 0, 10);
  EXPECT_EQ(all.First, 0u);
  EXPECT_EQ(all.End, 6u);
  const TIndexRange gap = VisibleRange(s, 3.2, 3.8);  // no point inside: the line across the view
  EXPECT_EQ(gap.First, 2u);
  EXPECT_EQ(gap.End, 4u);
}

}  // namespace
