#pragma once

#include <span>

// A range of values seen so far.
struct TExtent {
  bool Any = false;
  double Lo = 0;
  double Hi = 0;
  void Add(double lo, double hi);
};

// What one series (a channel line or a marker shape) offers to an automatic axis.
struct TSeriesExtent {
  bool Shown = false;
  bool HasPoints = false;
  double XLo = 0, XHi = 0, YLo = 0, YHi = 0;
};

enum class TDirection { Horizontal, Vertical };

// The automatic range rule: the series that are shown and hold points count; when no series is
// shown, every series holding points counts. Nothing counted gives an extent without Any.
TExtent AutomaticExtent(std::span<const TSeriesExtent> series, TDirection direction);
