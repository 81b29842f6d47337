#pragma once

#include <QString>
#include <functional>

#include "acquisition/alarm.h"

// What the measurement thread changes in the windows. The user-interface side fills these in; the
// cycle never calls them itself but hands each call to `Post`, which runs it on the user-interface
// thread in the order the calls were posted.
struct TDisplayCalls {
  std::function<void(std::function<void()>)> Post;
  // Runs a step on the user-interface thread and waits for it; gives up (false) when `cancelled`
  // turns true meanwhile, so shutdown never waits for a window that is going away.
  std::function<bool(std::function<void()>, std::function<bool()> cancelled)> RunOnUi;

  std::function<void(int channel)> ShowChannel;  // Label16
  // Label18: the delay text of the track bar's position when the call runs. The bar may have moved
  // during the delay the pass has just waited, and its handler has then shown the new text already.
  std::function<void()> ShowDelay;
  std::function<void(int channel, const QString& text)> ShowValue;
  std::function<void(int channel, double x, double y)> AddPoint;
  std::function<void(int channel, TAlarmLevel level)> ColourField;
  std::function<void(bool shown)> ShowAlarm;  // Label6
  std::function<void()> Beep;
  std::function<void(int channel)> ReplyMissing;           // optional: the pass got no answer
  std::function<void(const QString& error)> ShowLogError;  // once per episode of failure
  std::function<void()> LogRecovered;
  std::function<void(int rows)> RowsWritten;  // optional: rows whose end has just reached the file
  // The row work of the pass for channel 1: the chart's axes and the process markers. Runs on the
  // user-interface thread as one unit, since it reads the axis limits in force there.
  std::function<void()> RowWork;
};
