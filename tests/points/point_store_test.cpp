#include "points/point_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

Points Contents(const TPointStore& s) {
  Points out;
  for (std::size_t i = 0; i < s.Size(); ++i) out.emplace_back(s.X(i), s.Y(i));
  return out;
}

// The order the program's rule gives: ascending x, equal x in the order of arrival.
Points Expected(Points added) {
  std::stable_sort(added.begin(), added.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return added;
}

struct TOrderCase {
  const char* Name;
  Points Added;
  Points Stored;
};

void PrintTo(const TOrderCase& c, std::ostream* os) { *os << c.Name; }

class InsertionOrder : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(InsertionOrder, KeepsTheProgramsOrder) {
  TPointStore s;
  for (const auto& [x, y] : GetParam().Added) s.Add(x, y);
  EXPECT_EQ(Contents(s), GetParam().Stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertionOrder,
    ::testing::Values(TOrderCase{"InOrder", {{1, 10}, {2, 20}, {3, 30}}, {{1, 10}, {2, 20}, {3, 30}}},
                      TOrderCase{"EqualXAppends", {{1, 10}, {2, 20}, {2, 21}}, {{1, 10}, {2, 20}, {2, 21}}},
                      TOrderCase{
                          "EarlierGoesBetween", {{1, 10}, {3, 30}, {2, 20}}, {{1, 10}, {2, 20}, {3, 30}}},
                      TOrderCase{"EarlierThanAll", {{5, 50}, {6, 60}, {1, 10}}, {{1, 10}, {5, 50}, {6, 60}}},
                      // An out-of-order point goes after the existing points with its x, not before them.
                      TOrderCase{"EarlierWithEqualXGoesAfterEquals",
                                 {{1, 10}, {2, 20}, {2, 21}, {3, 30}, {2, 22}},
                                 {{1, 10}, {2, 20}, {2, 21}, {2, 22}, {3, 30}}},
                      TOrderCase{"EqualToFirst", {{1, 10}, {4, 40}, {1, 11}}, {{1, 10}, {1, 11}, {4, 40}}}),
    [](const auto& info) { return info.param.Name; });

// Insertions shift points across chunk boundaries; the extremes of any run must still be exact.
TEST(PointStore, OutOfOrderInsertionsAcrossChunksKeepOrderAndExtremes) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-50, 50);
  TPointStore s;
  Points added;
  for (int i = 0; i < 5000; ++i) {
    // Mostly rising time with a backward point now and then, and many equal times.
    const double x = (i % 17 == 0) ? std::floor(value(random) + 50) * 10 : 1000 + i / 3;
    const double y = value(random);
    s.Add(x, y);
    added.emplace_back(x, y);
  }
  const Points expected = Expected(added);
  ASSERT_EQ(Contents(s), expected);
  EXPECT_DOUBLE_EQ(s.MinY(), std::min_element(expected.begin(), expected.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                             })->second);
  std::uniform_int_distribution<std::size_t> index(0, expected.size() - 1);
  for (int trial = 0; trial < 2000; ++trial) {
    std::size_t a = index(random), b = index(random);
    if (a > b) std::swap(a, b);
    ++b;
    std::size_t lo = a, hi = a;
    for (std::size_t i = a; i < b; ++i) {
      if (expected[i].second < expected[lo].second) lo = i;
      if (expected[i].second > expected[hi].second) hi = i;
    }
    const TMinMax m = s.MinMax(a, b);
    ASSERT_EQ(m.LoAt, lo) << a << ".." << b;
    ASSERT_EQ(m.HiAt, hi) << a << ".." << b;
    ASSERT_EQ(m.Lo, expected[lo].second);
    ASSERT_EQ(m.Hi, expected[hi].second);
    const TLowHigh v = s.LowHigh(a, b);
    ASSERT_EQ(v.Lo, expected[lo].second) << a << ".." << b;
    ASSERT_EQ(v.Hi, expected[hi].second) << a << ".." << b;
  }
}

// A point as a replay hands it over: x and y as members of a wider struct.
struct TRowLike {
  double X;
  int Other;
  double Y;
};

// The same points in rows (struct members) or in two columns of doubles, as a replay gives them.
void AddRunInPieces(TPointStore& s, const std::vector<TRowLike>& rows, std::size_t piece, bool columns) {
  std::vector<double> xs, ys;
  for (const TRowLike& r : rows) {
    xs.push_back(r.X);
    ys.push_back(r.Y);
  }
  for (std::size_t i = 0; i < rows.size(); i += piece) {
    const std::size_t n = std::min(piece, rows.size() - i);
    if (columns)
      s.AddRun(reinterpret_cast<const unsigned char*>(&xs[i]), reinterpret_cast<const unsigned char*>(&ys[i]),
               sizeof(double), n);
    else
      s.AddRun(reinterpret_cast<const unsigned char*>(&rows[i].X),
               reinterpret_cast<const unsigned char*>(&rows[i].Y), sizeof(TRowLike), n);
  }
}

// Adding in runs stores what adding point by point stores (non-finite points left out), with the
// same extremes everywhere, whatever the pieces: in order across chunks and the 2 MB slabs of a
// long line, with earlier points and equal x inside a run, and NaN or infinite values.
TEST(PointStore, AddRunStoresWhatAddStores) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 random(3);
  std::uniform_real_distribution<double> value(-500, 500);
  const auto inOrder = [&](std::size_t n) {
    std::vector<TRowLike> rows;
    for (std::size_t i = 0; i < n; ++i) rows.push_back({45000 + i / 4320.0, 0, value(random)});
    return rows;
  };
  std::vector<TRowLike> mixed = inOrder(6000);
  for (std::size_t i = 5; i < mixed.size(); i += 97) mixed[i].X -= 0.3;            // earlier points
  for (std::size_t i = 9; i < mixed.size(); i += 89) mixed[i].X = mixed[i - 1].X;  // equal x
  std::vector<TRowLike> holes = inOrder(5000);
  const double bad[] = {nan, inf, -inf};
  for (std::size_t i = 0; i < holes.size(); i += 61) (i % 2 ? holes[i].Y : holes[i].X) = bad[i % 3];
  holes[0].Y = nan;                            // the very first point is left out too
  std::vector<TRowLike> ties = inOrder(3000);  // few values, so extremes recur (and -0 equals 0)
  const double few[] = {-0.0, 0.0, 2, -3, 2, 0.0, -3, -0.0};
  for (std::size_t i = 0; i < ties.size(); ++i) ties[i].Y = few[(i * 7 + i / 5) % 8];
  const struct {
    const char* name;
    std::vector<TRowLike> rows;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {"long line in order", inOrder(400000), {2048, 400000}},
      {"earlier and equal x", mixed, {1, 7, 2048, 6000}},
      {"non-finite values", holes, {1, 64, 5000}},
      {"recurring extremes", ties, {3, 32, 3000}},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : c.pieces)
      for (bool columns : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece) +
                     (columns ? ", columns" : ", rows"));
        // Both lines start with a point already there; the runs go after it.
        TPointStore expected;
        expected.Add(44999, 1);
        for (const TRowLike& r : c.rows)
          if (std::isfinite(r.X) && std::isfinite(r.Y)) expected.Add(r.X, r.Y);
        TPointStore s;
        s.Add(44999, 1);
        AddRunInPieces(s, c.rows, piece, columns);
        ASSERT_EQ(s.Size(), expected.Size());
        ASSERT_EQ(Contents(s), Contents(expected));
        EXPECT_EQ(s.MinY(), expected.MinY());
        EXPECT_EQ(s.MaxY(), expected.MaxY());
        std::uniform_int_distribution<std::size_t> index(0, s.Size() - 1);
        for (int trial = 0; trial < 300; ++trial) {
          std::size_t a = index(random), b = index(random);
          if (a > b) std::swap(a, b);
          const TMinMax m = s.MinMax(a, b + 1), e = expected.MinMax(a, b + 1);
          ASSERT_EQ(m.LoAt, e.LoAt) << a << ".." << b;
          ASSERT_EQ(m.HiAt, e.HiAt) << a << ".." << b;
          const double x = s.X(a);
          ASSERT_EQ(s.LowerBound(x), expected.LowerBound(x));
          ASSERT_EQ(s.UpperBound(x), expected.UpperBound(x));
        }
      }
  }
}

TEST(PointStore, ExtremesTieToTheFirstOccurrence) {
  TPointStore s;
  for (int i = 0; i < 300; ++i) s.Add(i, (i % 100 == 37 || i % 100 == 38) ? 5.0 : 1.0);
  const TMinMax m = s.MinMax(0, 300);
  EXPECT_EQ(m.HiAt, 37u);
  EXPECT_EQ(m.LoAt, 0u);
  EXPECT_EQ(s.MinMax(100, 300).HiAt, 137u);
}

TEST(PointStore, BoundsFindEqualRuns) {
  TPointStore s;
  for (double x : {1.0, 2.0, 2.0, 2.0, 3.0}) s.Add(x, 0);
  EXPECT_EQ(s.LowerBound(2), 1u);
  EXPECT_EQ(s.UpperBound(2), 4u);
  EXPECT_EQ(s.LowerBound(0), 0u);
  EXPECT_EQ(s.UpperBound(9), 5u);
}

// Long runs of one x across many blocks, and gaps: the block-wise search must agree with a plain
// binary search everywhere.
TEST(PointStore, BoundsAgreeWithABinarySearchOverManyBlocks) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> run(1, 300);
  TPointStore s;
  std::vector<double> xs;
  for (double x = 0; xs.size() < 20000; x += 1 + run(random) % 3)
    for (int k = run(random); k > 0; --k) {
      s.Add(x, 0);
      xs.push_back(x);
    }
  for (double x = -1; x < xs.back() + 2; x += 0.5) {
    ASSERT_EQ(s.LowerBound(x), std::size_t(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin())) << x;
    ASSERT_EQ(s.UpperBound(x), std::size_t(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin())) << x;
  }
}

TEST(PointStore, ClearForgetsEverything) {
  TPointStore s;
  for (int i = 0; i < 3000; ++i) s.Add(i, i);
  s.Clear();
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.Bytes(), 0u);
  s.Add(5, -1);
  s.Add(4, 7);
  EXPECT_EQ(Contents(s), (Points{{4, 7}, {5, -1}}));
  EXPECT_EQ(s.MinY(), -1);
  EXPECT_EQ(s.MaxY(), 7);
}

// Whole history in memory, summaries included, at no more than 24 bytes a point.
TEST(PointStore, HoldsLongLinesInAtMost24BytesAPoint) {
  for (std::size_t n : {10'000u, 100'000u, 1'000'000u}) {
    TPointStore s;
    for (std::size_t i = 0; i < n; ++i) s.Add(45000 + i / 40000.0, 20 + (i % 7));
    EXPECT_LE(double(s.Bytes()) / n, 24.0) << n;
    EXPECT_GE(double(s.Bytes()) / n, 16.0) << n;  // the points themselves are really there
  }
}

}  // namespace
