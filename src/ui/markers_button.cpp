#include "ui/markers_button.h"

#include <QLineEdit>
#include <QPushButton>

#include "acquisition/process_markers.h"
#include "frame/number_text.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"
#include "ui/startup.h"

void Button1Click(TProgram& p) {
  TChart& chart = *p.Form1->Chart1;
  QPushButton& button = *p.Form1->Button1;
  const QString caption = button.text();
  if (caption == QStringLiteral("Markers ON") || caption == QString::fromUtf8("Włącz markery")) {
    const QString text = p.Form3->Edit29->text();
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
    if (p.State.Markers.MarkerState > 10) chart.SetShapeVisible(kStartShape, true);
    if (p.State.Markers.MarkerState > 14) chart.SetShapeVisible(kStopShape, true);
    chart.SetShapeVisible(kTemperatureShape, true);
    button.setText(Tr("Markers OFF", "Wyłącz markery"));
  } else {
    chart.SetShapeVisible(kStopShape, false);
    chart.SetShapeVisible(kStartShape, false);
    chart.SetShapeVisible(kTemperatureShape, false);
    button.setText(Tr("Markers ON", "Włącz markery"));
  }
  // The measuring thread learns from the caption whether the markers are shown.
  if (p.Form1->OnSettingsChanged) p.Form1->OnSettingsChanged();
}
