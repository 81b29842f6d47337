/*
 * Checks the series answer of TWebData, where each shown line becomes a list of columns giving the
 * first and last point times plus the first, lowest, highest and last y. Columns turns the JSON
 * arrays into TColumn values. BruteForce computes the expected columns in one pass over the same
 * points, using the boundaries ColumnStartX gives. The tests feed points, call Settle, query
 * through SeriesJson and compare whole column lists, for random data and for points placed exactly
 * on column starts. Other tests cover ranges with no points and the conversion between local day
 * numbers and Unix milliseconds around a clock change.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "frame/settings.h"
#include "web/local_time.h"
#include "web/series_text.h"
#include "web/web_data.h"

namespace {

// One column of the series answer: the Unix milliseconds of its first and last point, then its
// first, lowest, highest and last y. The defaulted == lets EXPECT_EQ compare whole vectors of
// columns.
struct TColumn {
  long long FirstMs, LastMs;
  double First, Low, High, Last;
  bool operator==(const TColumn&) const = default;
};

// Reads each column array by position, in the order firstMs, lastMs, first, low, high, last. This
// order must match the JSON the server writes.
std::vector<TColumn> Columns(const QJsonArray& columns) {
  std::vector<TColumn> out;
  for (const QJsonValue& v : columns) {
    const QJsonArray c = v.toArray();
    out.push_back({c[0].toInteger(), c[1].toInteger(), c[2].toDouble(), c[3].toDouble(), c[4].toDouble(),
                   c[5].toDouble()});
  }
  return out;
}

// The columns by looking at every point once, in order: column c holds the points whose x is at
// or after its start and before the next column's start; the last one also those up to its end.
std::vector<TColumn> BruteForce(const std::vector<double>& xs, const std::vector<double>& ys, double fromMs,
                                double toMs, int width, double origin) {
  // The same TLocalTime conversions run here and in the queried code, so both sides see the same
  // column boundaries and point times.
  TLocalTime t;
  std::vector<double> starts;
  // Holds width + 1 boundaries: the start of every column, then the end of the last one. Each is
  // computed with the origin the data was given.
  for (int c = 0; c <= width; ++c) starts.push_back(ColumnStartX(fromMs, toMs, width, c, origin, t));
  // A column stays empty until a point lands in it, and empty columns are left out of the result,
  // as the JSON leaves them out.
  std::vector<std::optional<TColumn>> columns(static_cast<std::size_t>(width));
  // c only moves forward, so the xs passed in must be ascending. Both tests build them that way.
  int c = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // Points before the first start or after the end belong to no column. A point exactly on the
    // end is kept and lands in the last column.
    if (xs[i] < starts[0] || xs[i] > starts[width]) continue;
    while (c + 1 < width && xs[i] >= starts[c + 1]) ++c;
    std::optional<TColumn>& col = columns[std::size_t(c)];
    // The point's time is x plus origin converted to Unix milliseconds and rounded to a whole
    // number, since the JSON carries integer times.
    const long long ms = std::llround(t.UnixMs(xs[i] + origin));
    if (!col) {
      // The first point of a column sets all four values and both times.
      col = TColumn{ms, ms, ys[i], ys[i], ys[i], ys[i]};
    } else {
      // Each later point keeps First, moves LastMs and Last on, and widens Low and High.
      col->LastMs = ms;
      col->Low = std::min(col->Low, ys[i]);
      col->High = std::max(col->High, ys[i]);
      col->Last = ys[i];
    }
  }
  std::vector<TColumn> out;
  for (const auto& col : columns)
    if (col) out.push_back(*col);
  return out;
}

TSettings OneLine() {
  TSettings s = StartSettings();
  s.ChannelCount = 2;
  s.LineShown[1] = true;
  s.LineShown[2] = false;
  return s;
}

// A nullopt from or to leaves that end of the range to SeriesJson. A parse error fails the test
// and shows the first 200 characters. doc.object() is then empty, and later lookups find nothing.
QJsonObject Query(TWebData& data, std::optional<std::int64_t> from, std::optional<std::int64_t> to,
                  int width) {
  TSeriesQuery q;
  q.FromMs = from;
  q.ToMs = to;
  q.Width = width;
  const std::string json = data.SeriesJson(q);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json.substr(0, 200);
  return doc.object();
}

// Random points with gaps (empty columns), runs of equal x and equal y, fed in pieces as the
// chart hands them on; ranges chosen within, around and between points.
TEST(Series, ColumnsAgreeWithLookingAtEveryPoint) {
  // A fixed seed makes every trial repeat exactly when a run fails.
  std::mt19937_64 random(17);
  // With origin 0 the xs are full day numbers. Otherwise they are small offsets that the data adds
  // to the origin it was given.
  for (const double origin : {0.0, 45356.0}) {
    TWebData data;
    data.Settings(OneLine());
    // An origin of 0 is passed as no origin at all.
    data.Origin(origin == 0 ? std::nullopt : std::optional<double>(origin));
    std::vector<double> xs, ys;
    double x = origin == 0 ? 45356.4 : 0.3;
    for (int i = 0; i < 20000; ++i) {
      const int r = int(random() % 100);
      // r is 0 to 99. In 3 of 100 steps x jumps 0.05, which leaves empty columns. In 7 of 100
      // steps x does not move, which gives equal x. Every other step is below 0.001.
      x += r < 3 ? 0.05 : r < 10 ? 0.0 : (random() % 1000) * 1e-6;  // gaps and equal x
      xs.push_back(x);
      // One point in five has y exactly 25.0, which gives runs of equal y. The rest are normal
      // values rounded to one decimal.
      ys.push_back(r < 20 ? 25.0 : std::round(std::normal_distribution<double>(500, 200)(random) * 10) / 10);
    }
    for (std::size_t at = 0; at < xs.size();) {
      // Feeds the points in pieces of 1 to 700, the last piece cut to what remains. The stride is
      // sizeof(double) because the xs and ys arrays are contiguous.
      const std::size_t n = std::min<std::size_t>(1 + random() % 700, xs.size() - at);
      data.Points(1, xs.data() + at, ys.data() + at, sizeof(double), n);
      at += n;
    }
    // Every test here calls Settle after feeding and before querying.
    data.Settle();
    TLocalTime t;
    const double firstMs = t.UnixMs(xs.front() + origin), lastMs = t.UnixMs(xs.back() + origin);
    for (int trial = 0; trial < 40; ++trial) {
      // The range starts between 10% before the first point and about 110% of the run. Its span is
      // the whole run times 1, 0.1 and so on down to 0.00001.
      const double a = firstMs + (lastMs - firstMs) * (double(random() % 1200) / 1000.0 - 0.1);
      const double span = (lastMs - firstMs) * std::pow(10.0, -double(random() % 6));
      // Truncating to whole milliseconds gives the range that both sides use.
      const auto from = std::int64_t(a), to = std::int64_t(a + span);
      // Width is 1 to 1500 columns.
      const int width = 1 + int(random() % 1500);
      const QJsonObject got = Query(data, from, to, width);
      const QJsonArray lines = got[QStringLiteral("lines")].toArray();
      ASSERT_EQ(lines.size(), 1) << "the hidden line is left out";
      EXPECT_EQ(Columns(lines[0][QStringLiteral("columns")].toArray()),
                BruteForce(xs, ys, double(from), double(to), width, origin))
          << "from " << from << " to " << to << " width " << width << " origin " << origin;
    }
    // The whole run by default: every point in some column.
    const QJsonObject whole = Query(data, std::nullopt, std::nullopt, 1000);
    const auto columns =
        Columns(whole[QStringLiteral("lines")].toArray()[0][QStringLiteral("columns")].toArray());
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front().First, ys.front());
    EXPECT_EQ(columns.back().Last, ys.back());
    // The last column ends at the last point's time rounded to a whole millisecond.
    EXPECT_EQ(columns.back().LastMs, std::llround(lastMs));
    EXPECT_EQ(
        std::min_element(columns.begin(), columns.end(), [](auto& l, auto& r) { return l.Low < r.Low; })->Low,
        *std::min_element(ys.begin(), ys.end()));
  }
}

// Points placed on the columns' own starts, where a column's end is found: on a start, on a block
// of the store's summaries that begins there, with equal x across it, alone, or with empty columns
// between.
TEST(Series, ColumnsAgreeWithLookingAtEveryPointWherePointsLieOnColumnStarts) {
  // Each case places points on column starts, so that a column's end is found exactly on a
  // boundary.
  struct TCase {
    const char* Name;
    int Width;
    int PerStart;  // points at each chosen column start (equal x)
    int Between;   // points spread evenly after it, before the next start
    int Step;      // every Step-th column start gets points
  };
  // Between 31 puts 32 points from each start: the point on the start and 31 after it. Between 63
  // gives 64 points. Step 100 with width 5 touches only column 0.
  const TCase cases[] = {
      {"one point on each start", 10, 1, 0, 1},        {"equal x on each start", 10, 3, 0, 1},
      {"a block of 32 from each start", 20, 1, 31, 1}, {"two blocks from each start", 7, 1, 63, 1},
      {"equal x across a block's start", 9, 40, 5, 1}, {"empty columns between", 30, 2, 10, 7},
      {"a line of one point", 5, 1, 0, 100},
  };
  // A fixed one-hour range in whole milliseconds, so from and to lose nothing when cast to int64.
  const double fromMs = 1710000000000.0, toMs = fromMs + 3600000.0;
  for (const TCase& k : cases) {
    TLocalTime t;
    std::vector<double> xs, ys;
    std::mt19937_64 random(5);
    // c runs up to Width inclusive, so the end boundary also gets points. The check on c < Width
    // keeps Between points from going beyond the end.
    for (int c = 0; c <= k.Width; c += k.Step) {
      const double start = ColumnStartX(fromMs, toMs, k.Width, c, 0, t);
      const double next = ColumnStartX(fromMs, toMs, k.Width, c + 1, 0, t);
      for (int i = 0; i < k.PerStart; ++i) xs.push_back(start);
      for (int i = 1; i <= k.Between && c < k.Width; ++i)
        xs.push_back(start + (next - start) * i / (k.Between + 1));
    }
    // The y values are -100.0 to 100.0 in steps of 0.1.
    for (std::size_t i = 0; i < xs.size(); ++i) ys.push_back(double(int(random() % 2001) - 1000) / 10);
    TWebData data;
    data.Settings(OneLine());
    data.Points(1, xs.data(), ys.data(), sizeof(double), xs.size());
    data.Settle();
    const auto from = std::int64_t(fromMs), to = std::int64_t(toMs);
    const QJsonObject got = Query(data, from, to, k.Width);
    const auto columns = Columns(got[QStringLiteral("lines")][0][QStringLiteral("columns")].toArray());
    EXPECT_EQ(columns, BruteForce(xs, ys, fromMs, toMs, k.Width, 0)) << k.Name;
    // Also non-empty, so the comparison cannot pass just because both sides are empty.
    EXPECT_FALSE(columns.empty()) << k.Name;
  }
}

// The two points lie a whole day apart.
TEST(Series, ARangeBetweenPointsOrBeyondThemHasNoColumns) {
  TWebData data;
  data.Settings(OneLine());
  const std::vector<double> xs{45356.0, 45357.0}, ys{1, 2};
  data.Points(1, xs.data(), ys.data(), sizeof(double), 2);
  data.Settle();
  TLocalTime t;
  // A range strictly between the two points contains neither of them.
  const auto a = std::int64_t(t.UnixMs(45356.2)), b = std::int64_t(t.UnixMs(45356.8));
  EXPECT_TRUE(
      Query(data, a, b, 10)[QStringLiteral("lines")][0][QStringLiteral("columns")].toArray().isEmpty());
  // A range that starts after the last point.
  const auto after = std::int64_t(t.UnixMs(45358));
  EXPECT_TRUE(Query(data, after, after + 1000, 10)[QStringLiteral("lines")][0][QStringLiteral("columns")]
                  .toArray()
                  .isEmpty());
}

// With no points at all, fromMs is JSON null and the one shown line has no columns.
TEST(Series, EmptyLinesGiveAnEmptyRange) {
  TWebData data;
  data.Settings(OneLine());
  data.Settle();
  const QJsonObject got = Query(data, std::nullopt, std::nullopt, 1000);
  EXPECT_TRUE(got[QStringLiteral("fromMs")].isNull());
  EXPECT_TRUE(got[QStringLiteral("lines")][0][QStringLiteral("columns")].toArray().isEmpty());
}

// Local days and Unix milliseconds both ways, across a change of the clocks.
TEST(LocalTime, ConvertsBothWaysAcrossSummerTime) {
  // TZ is saved so it can be restored for later tests, which use the process's local time.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "Europe/Warsaw", 1);
  // tzset makes the C library read the new TZ before TLocalTime converts anything.
  tzset();
  TLocalTime t;
  // 2024-03-31 01:30 CET (UTC+1) and 03:30 CEST (UTC+2); 2024-01-01 00:00 CET.
  EXPECT_EQ(std::llround(t.UnixMs(45382.0 + 1.5 / 24)), 1711845000000LL);
  EXPECT_EQ(std::llround(t.UnixMs(45382.0 + 3.5 / 24)), 1711848600000LL);
  EXPECT_EQ(std::llround(t.UnixMs(45292.0)), 1704063600000LL);
  // LocalDays is the inverse of UnixMs, checked on both sides of the change.
  EXPECT_NEAR(t.LocalDays(1711848600000.0), 45382.0 + 3.5 / 24, 1e-9);
  EXPECT_NEAR(t.LocalDays(1711845000000.0), 45382.0 + 1.5 / 24, 1e-9);
  // Restores the old value, or removes TZ if it was unset before.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
