#include "web/series_text.h"

#include <algorithm>
#include <cmath>

#include "frame/date_time.h"
#include "points/point_store.h"
#include "web/json_text.h"
#include "web/web_state.h"

double ColumnStartX(double fromMs, double toMs, int width, int c, double origin, TLocalTime& time) {
  const double ms = c >= width ? toMs : fromMs + (toMs - fromMs) * c / width;
  return time.LocalDays(ms) - origin;
}

namespace {

// The column starts in chart x, and per start the clock's offset from UTC (ms) there. Where a
// column's two ends have the same offset, its points' times need no look-up of the zone: no zone
// changes its offset twice within a column.
struct TColumnStarts {
  std::vector<double> X;
  std::vector<double> OffsetMs;
  double Origin;
  double Wall(double x) const { return (x + Origin - kUnixEpochDays) * kMsPerDay; }
};

long long PointMs(const TColumnStarts& s, int c, double x, TLocalTime& time) {
  if (s.OffsetMs[c] != s.OffsetMs[c + 1]) return std::llround(time.UnixMs(x + s.Origin));
  const double ms = s.Wall(x) - s.OffsetMs[c];
  return std::fabs(ms) < 9e15 ? NearestWhole(ms) : std::llround(ms);
}

// One pass over the line's points from the first column to the last: each column's points start
// where the previous column's ended, and its end is found by galloping on from there. The extremes
// come from the summaries of its whole blocks and the points of the two blocks it shares with its
// neighbours, which that search has just brought into the cache. A column is written into a
// buffer of its largest size and appended whole.
void AppendColumns(std::string& out, const TPointStore& p, const TColumnStarts& s, TLocalTime& time) {
  const int width = int(s.X.size()) - 1;
  std::size_t lo = p.LowerBound(s.X[0]);
  const std::size_t endAll = p.UpperBound(s.X.back());
  bool firstColumn = true;
  char column[8 + 6 * kJsonNumberMax];
  for (int c = 0; c < width && lo < endAll; ++c) {
    const double next = s.X[c + 1];
    const std::size_t end =
        c + 1 == width ? endAll : p.FirstBeyond(lo, endAll, [next](double x) { return x >= next; });
    if (end > lo) {
      const TLowHigh m = p.LowHigh(lo, end);
      char* at = column;
      if (!firstColumn) *at++ = ',';
      firstColumn = false;
      *at++ = '[';
      at = WriteJsonInt(at, PointMs(s, c, p.X(lo), time));
      *at++ = ',';
      at = WriteJsonInt(at, PointMs(s, c, p.X(end - 1), time));
      for (const double v : {p.Y(lo), m.Lo, m.Hi, p.Y(end - 1)}) {
        *at++ = ',';
        at = WriteJsonNumber(at, v);
      }
      *at++ = ']';
      out.append(column, at);
    }
    lo = end;
  }
}

}  // namespace

std::string SeriesJson(const std::vector<TSeriesLine>& lines, double origin,
                       std::optional<std::int64_t> fromMs, std::optional<std::int64_t> toMs, int width,
                       TLocalTime& time) {
  width = std::max(width, 1);
  if (!fromMs || !toMs) {
    // The whole run: from the first point of any line to the last.
    double first = INFINITY, last = -INFINITY;
    for (const TSeriesLine& l : lines)
      if (!l.Points->Empty()) {
        first = std::min(first, l.Points->MinX());
        last = std::max(last, l.Points->MaxX());
      }
    if (first <= last) {
      if (!fromMs) fromMs = std::int64_t(std::floor(time.UnixMs(first + origin)));
      if (!toMs) toMs = std::int64_t(std::ceil(time.UnixMs(last + origin)));
    }
  }
  std::string out;
  // Room for the longest text, so that it is never copied as it grows; the room beyond what is
  // written is never touched.
  std::size_t room = 64;
  for (const TSeriesLine& l : lines)
    room +=
        96 + 6 * l.Name->size() + std::min(std::size_t(width), l.Points->Size()) * (8 + 6 * kJsonNumberMax);
  out.reserve(room);
  out += "{\"fromMs\":";
  if (fromMs)
    AppendJsonInt(out, *fromMs);
  else
    out += "null";
  out += ",\"toMs\":";
  if (toMs)
    AppendJsonInt(out, *toMs);
  else
    out += "null";
  out += ",\"width\":";
  AppendJsonInt(out, width);
  out += ",\"lines\":[";
  TColumnStarts starts{{}, {}, origin};
  if (fromMs && toMs && *fromMs <= *toMs) {
    for (int c = 0; c <= width; ++c) {
      const double x = ColumnStartX(double(*fromMs), double(*toMs), width, c, origin, time);
      starts.X.push_back(x);
      starts.OffsetMs.push_back(1000.0 * std::round((starts.Wall(x) - time.UnixMs(x + origin)) / 1000.0));
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TSeriesLine& l = lines[i];
    if (i > 0) out += ',';
    out += "{\"channel\":";
    AppendJsonInt(out, l.Channel);
    out += ",\"name\":";
    AppendJsonString(out, *l.Name);
    out += ",\"colour\":";
    AppendJsonString(out, ColourText(l.Colour));
    out += ",\"columns\":[";
    if (!starts.X.empty() && !l.Points->Empty()) AppendColumns(out, *l.Points, starts, time);
    out += "]}";
  }
  out += "]}";
  return out;
}
