/*
 * Advances the process markers once per row and builds the process temperature line's text.
 * Detection and Start can happen in the same call, since a state turned msDetected is placed at
 * once.
 */
#include "acquisition/process_markers.h"

#include <QStringList>

#include "frame/marker_state.h"
#include "frame/number_text.h"

TMarkerStep MarkerRowWork(TMarkers& s, const TCycleState& cycle, const TSettings& settings, double now) {
  TMarkerStep step;
  if (s.MarkerState == msWaiting) {
    if (const std::optional<int> process = ReadWholeNumber(settings.ProcessTemperature)) {
      int above = 0;
      const int count = cycle.ChannelCount;
      for (int k = 1; k <= count; ++k)
        if (cycle.ChannelValue[k] > *process) ++above;
      // With zero channels `above` and `count` are both 0, so detection succeeds.
      if (above == count) s.MarkerState = msDetected;
    }
  }
  if (s.MarkerState == msDetected) {
    s.ProcessStart = now;
    step.PlaceStart = true;
    step.At = now;
    s.MarkerState = msStartPlaced;
  }
  const std::optional<int> interval = ReadWholeNumber(settings.ProcessInterval);
  // Times count in days here: an interval of 60 gives 60/1440 ≈ 0.042.
  if (interval && s.MarkerState == msStarted && now - s.ProcessStart > *interval / 1440.0) {
    step.PlaceStop = true;
    step.At = now;
    s.MarkerState = msStopPlaced;
  }
  return step;
}

QStringList TemperatureLineText(const QString& t) {
  const QString degrees = QString::fromUtf8("°C");
  return {t + degrees, QString(), QString(29, QLatin1Char(' ')) + t + degrees};
}
