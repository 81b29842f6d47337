#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <mutex>

// A text that the user-interface thread may replace while the measurement thread reads it.
class TSharedText {
 public:
  explicit TSharedText(QString initial = {}) : text_(std::move(initial)) {}
  QString Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void Set(const QString& text) {
    std::lock_guard lock(mutex_);
    text_ = text;
  }

 private:
  mutable std::mutex mutex_;  // Save as and replay set the name while a pass may read it
  QString text_;
};

// The parts of the run-time state that need no device. Which thread owns each part and how it is
// handed over is told where the parts are held together (acquisition/run_state.h).

// The measurement loop: channel, row, the latest values. Indexed by channel 1..9 (index 0 unused).
struct TCycleState {
  std::atomic<bool> Running{false};
  int CurrentChannel = 0;
  std::atomic<int> ChannelCount{0};
  int RowNumber = 0;
  double LastValue = 0.0;
  std::array<double, 10> ChannelValue{};
  std::array<double, 10> HighLimit{};
  std::array<double, 10> LowLimit{};
  std::atomic<double> MeasureStart{0.0};
};

// The process markers: where the detection stands, and when the process began.
struct TMarkers {
  std::atomic<int> MarkerState{0};
  double ProcessStart = 0.0;
};

// The measuring period, in milliseconds (64-bit: minutes × 60000 does not fit 32 bits).
struct TPeriod {
  std::atomic<long long> PeriodMinutesMs{0};
  std::atomic<long long> PeriodSecondsMs{0};
  std::atomic<long long> PeriodWaitMs{0};
};

// The files' names.
struct TLogFiles {
  TSharedText LogFileName;
  QString SaveFileName;
};
