/*
 * Adjusts the chart in a set order. The temperature axis is set first, then the time window
 * slides, then marker detection may place the Start or Stop line.
 */
#include "ui/row_work.h"

#include "acquisition/process_markers.h"
#include "acquisition/time_window.h"
#include "ui/chart/chart.h"
#include "ui/main_window.h"
#include "ui/startup.h"

void RowWork(TProgram& p) {
  TChart& chart = p.Form1->Chart();
  // Taken as a copy once, so every step of this call sees the same settings.
  const TSettings settings = p.Settings.Get();

  // The temperature range, then the time window.
  if (const std::optional<TRange> manual = ManualTemperatureRange(settings))
    chart.SetAxisRange(TAxis::Left, manual->Min, manual->Max);
  else
    chart.SetAxisAutomatic(TAxis::Left, true);
  // The window that is shown now is the starting point for NextTimeWindow.
  const TRange time{chart.AxisMinimum(TAxis::Bottom), chart.AxisMaximum(TAxis::Bottom)};
  const TRange next = NextTimeWindow(time, p.Clock.Now(), p.State.Cycle.MeasureStart, settings);
  chart.SetAxisRange(TAxis::Bottom, next.Min, next.Max);

  // The process markers: detection, then the lines follow the axes, then Start and Stop.
  const TMarkerStep step = MarkerRowWork(p.State.Markers, p.State.Cycle, settings, p.Clock.Now());
  // Read only after the left axis was set above, so the marker lines span the range just chosen.
  const double low = chart.AxisMinimum(TAxis::Left), high = chart.AxisMaximum(TAxis::Left);
  for (int shape : {kStartShape, kStopShape}) {
    chart.SetShapeY0(shape, low);
    chart.SetShapeY1(shape, high);
  }
  chart.SetShapeX1(kTemperatureShape, chart.AxisMaximum(TAxis::Bottom));
  // If the step asks for both lines, only Start is placed in this call.
  const int placed = step.PlaceStart ? kStartShape : step.PlaceStop ? kStopShape : 0;
  if (placed) {
    // The line is moved even while the markers are hidden. It is made visible only when
    // MarkersShown is set.
    if (settings.MarkersShown) chart.SetShapeVisible(placed, true);
    chart.SetShapeX0(placed, step.At);
    chart.SetShapeX1(placed, step.At);
  }
}
