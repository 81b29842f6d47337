#pragma once

#include <QString>
#include <array>
#include <atomic>

#include "frame/guarded.h"

// A text that the user-interface thread may replace while the measurement thread reads it (Save as
// and replay set the log's name while a pass may read it).
using TSharedText = TGuarded<QString>;

// The parts of the run-time state that need no device. Which thread owns each part and how it is
// handed over is told where the parts are held together (acquisition/run_state.h).

// The measurement loop: channel, row, the latest values. Indexed by channel 1..9 (index 0 unused).
struct TCycleState {
  std::atomic<bool> Running{false};
  int CurrentChannel = 0;
  std::atomic<int> ChannelCount{0};
  int RowNumber = 0;
  std::array<double, 10> ChannelValue{};
  std::atomic<double> MeasureStart{0.0};
};

// The process markers: where the detection stands, and when the process began.
struct TMarkers {
  std::atomic<int> MarkerState{0};
  double ProcessStart = 0.0;
};

// The measuring period: the wait after a row, in milliseconds (64-bit: minutes × 60000 does not fit
// 32 bits).
struct TPeriod {
  std::atomic<long long> PeriodWaitMs{0};
};

// The files' names.
struct TLogFiles {
  TSharedText LogFileName;
  QString SaveFileName;
};
