#include "web/series_text.h"

#include <algorithm>
#include <cmath>

#include "points/point_store.h"
#include "web/json_text.h"
#include "web/web_state.h"

double ColumnStartX(double fromMs, double toMs, int width, int c, double origin, TLocalTime& time) {
  const double ms = c >= width ? toMs : fromMs + (toMs - fromMs) * c / width;
  return time.LocalDays(ms) - origin;
}

namespace {

void AppendMs(std::string& out, double x, double origin, TLocalTime& time) {
  out.append(",");
  AppendJsonInt(out, std::llround(time.UnixMs(x + origin)));
}

void AppendColumns(std::string& out, const TPointStore& p, const std::vector<double>& starts, double origin,
                   TLocalTime& time) {
  const int width = int(starts.size()) - 1;
  const double toX = starts.back();
  std::size_t lo = p.LowerBound(starts[0]);
  const std::size_t endAll = p.UpperBound(toX);
  bool firstColumn = true;
  for (int c = 0; c < width && lo < endAll; ++c) {
    const double next = starts[c + 1];
    const std::size_t end =
        c + 1 == width ? endAll : p.FirstBeyond(lo, endAll, [next](double x) { return x >= next; });
    if (end > lo) {
      const TMinMax m = p.MinMax(lo, end);
      if (!firstColumn) out += ',';
      firstColumn = false;
      out += '[';
      AppendJsonInt(out, std::llround(time.UnixMs(p.X(lo) + origin)));
      AppendMs(out, p.X(end - 1), origin, time);
      for (const double v : {p.Y(lo), m.Lo, m.Hi, p.Y(end - 1)}) {
        out += ',';
        AppendJsonNumber(out, v);
      }
      out += ']';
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
  out.reserve(64 + lines.size() * (96 + std::size_t(width) * 64));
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
  std::vector<double> starts;
  if (fromMs && toMs && *fromMs <= *toMs) {
    starts.resize(std::size_t(width) + 1);
    for (int c = 0; c <= width; ++c)
      starts[c] = ColumnStartX(double(*fromMs), double(*toMs), width, c, origin, time);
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
    if (!starts.empty() && !l.Points->Empty()) AppendColumns(out, *l.Points, starts, origin, time);
    out += "]}";
  }
  out += "]}";
  return out;
}
