#pragma once

#include <QString>

// The state of a channel's field after its alarm check.
enum class TAlarmLevel { Inside, High, Low };

struct TAlarmCheck {
  double High;  // the limits as read now
  double Low;
  TAlarmLevel Level;
};

// Checks a temperature against a channel's limit texts (read leniently: "." always, empty is 0).
// The upper limit is tested first, so an inverted band counts as too high.
TAlarmCheck CheckAlarm(double value, bool alarmOn, const QString& highText, const QString& lowText);
