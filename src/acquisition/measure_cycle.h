#pragma once

#include <array>
#include <mutex>

#include "acquisition/display.h"
#include "acquisition/run_control.h"
#include "acquisition/run_state.h"
#include "files/log_appender.h"
#include "frame/settings.h"

// Everything the measurement thread works with for the life of the run.
struct TCycle {
  TRunState& State;  // the measurement loop uses every part
  const TSettingsSnapshot& Settings;
  TRunControl& Control;
  TDisplayCalls Display;
  // Held by a pass while it writes the log, and by Save as while it copies and switches the log,
  // so a copy never misses a pass and never splits one. Never held while waiting for the windows.
  std::mutex& LogLock;
  TLogAppender Log{};
  std::array<bool, 10> ChannelAlarm{};  // by channel; kept for the life of the thread
  bool RowOpen = false;                 // a row start is in the log and its row end is not
  int RowsKept = 0;                     // rows ended while the log could not be written
};

// One pass: polls one channel. Returns false when the loop must end (Running false or a stop).
bool MeasurePass(TCycle& cycle);

// Passes until the loop must end.
void MeasureLoop(TCycle& cycle);

// The process letter of a row end, advancing the marker state: 10 gives "P" (then 11), 15 "K"
// (then 16), any other "N".
char RowLetter(TMarkers& markers);
