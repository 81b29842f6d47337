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

// The one record of run-time state (one instance per program run, passed to its users), shared by the user-interface thread and the measurement
// thread. Fields that both threads touch while measuring are atomic (or a TSharedText); the others
// belong to one thread at a time (the scan's thread until Measure, the measurement thread after).
struct TLoggerState {
  // Measurement loop.
  std::atomic<bool> Running{false};
  int CurrentChannel = 0;
  std::atomic<int> ChannelCount{0};
  int RowNumber = 0;

  // Temperatures and limits, indexed by channel 1..9 (index 0 unused).
  double LastValue = 0.0;
  std::array<double, 10> ChannelValue{};
  std::array<double, 10> HighLimit{};
  std::array<double, 10> LowLimit{};

  // Time points and process markers.
  std::atomic<double> MeasureStart{0.0};
  double ProcessStart = 0.0;
  std::atomic<int> MarkerState{0};

  // Measuring period, in milliseconds (64-bit: minutes × 60000 does not fit 32 bits).
  std::atomic<long long> PeriodMinutesMs{0};
  std::atomic<long long> PeriodSecondsMs{0};
  std::atomic<long long> PeriodWaitMs{0};

  // Files.
  TSharedText LogFileName;
  QString SaveFileName;
  QString ConfigFileName;
};
