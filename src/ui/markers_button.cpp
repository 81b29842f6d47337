/*
 * Toggles the chart's three marker shapes and records the result in p.MarkersShown, then shows it
 * on the button. Showing first lays the shapes out against the current axis limits: the
 * temperature line spans the bottom axis at the process temperature, and the start and stop lines
 * span the left axis. Hiding leaves every position as it was, so each new show lays them out
 * again.
 */
#include "ui/markers_button.h"

#include "acquisition/process_markers.h"
#include "frame/marker_state.h"
#include "frame/number_text.h"
#include "ui/chart/chart.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"
#include "ui/startup.h"

void Button1Click(TProgram& p) {
  TChart& chart = p.Form1->Chart();
  if (!p.MarkersShown) {
    const QString text = p.Form3->ProcessTemperatureText();
    chart.SetShapeX0(kTemperatureShape, chart.AxisMinimum(TAxis::Bottom));
    chart.SetShapeX1(kTemperatureShape, chart.AxisMaximum(TAxis::Bottom));
    // A text that is no number leaves the line where it was.
    if (const std::optional<double> temperature = ReadSystemDecimal(text)) {
      chart.SetShapeY0(kTemperatureShape, *temperature);
      chart.SetShapeY1(kTemperatureShape, *temperature);
    }
    chart.SetShapeText(kTemperatureShape, TemperatureLineText(text));
    const double low = chart.AxisMinimum(TAxis::Left), high = chart.AxisMaximum(TAxis::Left);
    for (int shape : {kStartShape, kStopShape}) {
      chart.SetShapeY0(shape, low);
      chart.SetShapeY1(shape, high);
    }
    // Start and stop appear only when MarkerState compares above msStartPlaced and msStarted
    // respectively; otherwise they stay hidden from the last hide.
    if (p.State.Markers.MarkerState > msStartPlaced) chart.SetShapeVisible(kStartShape, true);
    if (p.State.Markers.MarkerState > msStarted) chart.SetShapeVisible(kStopShape, true);
    chart.SetShapeVisible(kTemperatureShape, true);
    p.MarkersShown = true;
  } else {
    chart.SetShapeVisible(kStopShape, false);
    chart.SetShapeVisible(kStartShape, false);
    chart.SetShapeVisible(kTemperatureShape, false);
    p.MarkersShown = false;
  }
  p.Form1->ShowMarkersShown(p.MarkersShown);
  // The measuring thread's copy of the settings says whether the markers are shown.
  emit p.Form1->SettingsChanged();
}
