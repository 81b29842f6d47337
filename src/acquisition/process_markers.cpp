#include "acquisition/process_markers.h"

#include <QStringList>

#include "frame/number_text.h"

TMarkerStep MarkerRowWork(TMarkers& s, const TCycleState& cycle, const TSettings& settings, double now) {
  TMarkerStep step;
  if (s.MarkerState == 0) {
    if (const std::optional<int> process = ReadWholeNumber(settings.ProcessTemperature)) {
      int above = 0;
      const int count = cycle.ChannelCount;
      for (int k = 1; k <= count; ++k)
        if (cycle.ChannelValue[k] > *process) ++above;
      if (above == count) s.MarkerState = 9;
    }
  }
  if (s.MarkerState == 9) {
    s.ProcessStart = now;
    step.PlaceStart = true;
    step.At = now;
    s.MarkerState = 10;
  }
  const std::optional<int> interval = ReadWholeNumber(settings.ProcessInterval);
  if (interval && s.MarkerState == 11 && now - s.ProcessStart > *interval / 1440.0) {
    step.PlaceStop = true;
    step.At = now;
    s.MarkerState = 15;
  }
  return step;
}

QStringList TemperatureLineText(const QString& t) {
  const QString degrees = QString::fromUtf8("°C");
  return {t + degrees, QString(), QString(29, QLatin1Char(' ')) + t + degrees};
}
