#include "ui/chart/view.h"

#include <algorithm>
#include <cmath>

#include "points/point_store.h"

TDrag ClassifyDrag(QPoint from, QPoint to) {
  const QPoint d = to - from;
  if (d.x() >= kDragPixels && d.y() >= kDragPixels) return TDrag::Zoom;
  if (d.x() <= -kDragPixels || d.y() <= -kDragPixels) return TDrag::Undo;
  return TDrag::None;
}

TSpan ScaledAbout(TSpan span, double at, double factor, double minWidth, double maxWidth) {
  const double width = span.Max - span.Min;
  if (!(width > 0) || !(factor > 0)) return span;
  // Clamped as a factor, so the value under the mouse stays where it is at either limit too.
  factor = std::clamp(factor, minWidth / width, maxWidth / width);
  return {at + (span.Min - at) * factor, at + (span.Max - at) * factor};
}

double WheelFactor(int eighthsOfDegree) { return std::pow(0.8, eighthsOfDegree / 120.0); }

std::optional<std::size_t> NearestInTime(const TPointStore& points, double x) {
  if (points.Empty()) return std::nullopt;
  const std::size_t after = points.LowerBound(x);  // first point at or after x
  if (after == 0) return 0;
  if (after == points.Size()) return after - 1;
  // Equally near: the earlier point, the one the line came from.
  return x - points.X(after - 1) <= points.X(after) - x ? after - 1 : after;
}
