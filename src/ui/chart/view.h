#pragma once

#include <QPoint>
#include <cstddef>
#include <optional>

class TPointStore;

// The part of one axis that is shown, in axis units (days, degrees).
struct TSpan {
  double Min = 0;
  double Max = 0;
};

// What a left-button drag from `from` to `to` (pixels) asks for: a rectangle drawn towards the lower
// right zooms to it; any other drag of at least kDragPixels pixels undoes the zoom; a shorter
// movement (a click that wobbled) does nothing.
enum class TDrag { None, Zoom, Undo };
inline constexpr int kDragPixels = 4;
TDrag ClassifyDrag(QPoint from, QPoint to);

// The narrowest and widest spans the mouse can give an axis: one second to about 270 years of
// time, a hundredth of a degree to a billion degrees. A view never collapses to nothing nor grows
// past what the axis can label.
inline constexpr double kMinSpan[2] = {1.0 / 86400, 0.01};  // bottom, left
inline constexpr double kMaxSpan[2] = {1e5, 1e9};

// `span` scaled by `factor` about `at` (a value under the mouse keeps its place), its width kept
// within [minWidth, maxWidth].
TSpan ScaledAbout(TSpan span, double at, double factor, double minWidth, double maxWidth);

// The scale of one wheel turn of `degrees` (120 eighths of a degree = one notch): a notch away
// from the user narrows the span to 4/5, a notch towards the user widens it by as much.
double WheelFactor(int eighthsOfDegree);

// The point of `points` nearest in time to x (the earlier one of two equally near); none when the
// store is empty. O(log n).
std::optional<std::size_t> NearestInTime(const TPointStore& points, double x);
