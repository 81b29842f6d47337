#pragma once

#include <QStringList>

#include "frame/logger_state.h"
#include "frame/settings.h"

// What the row work does to the Start and Stop lines after the process detection.
struct TMarkerStep {
  bool PlaceStart = false;  // the Start line goes to `At` (shown when the markers are shown)
  bool PlaceStop = false;   // the Stop line goes to `At`
  double At = 0;
};

// Detection, Start and Stop of the row work (`now` is the row's moment). The process has begun
// when every channel in use stands strictly above the process temperature; the Stop comes at the
// first row after the "P" row at which more than the process interval has passed. A process
// temperature or interval that is no whole number skips that step for this row.
TMarkerStep MarkerRowWork(TMarkers& markers, const TCycleState& cycle, const TSettings& settings, double now);

// The three lines of the process temperature line's text.
QStringList TemperatureLineText(const QString& processTemperature);
