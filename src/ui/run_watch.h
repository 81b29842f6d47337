#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "acquisition/alarm.h"
#include "frame/settings.h"
#include "ui/chart/chart.h"
#include "ui/run_phase.h"

// What a run shows, told to listeners beside the windows (the web view, desktop notifications) on
// the user-interface thread, right after the window has shown it. A listener returns at once: it
// copies what it needs and hands it to its own thread; it never waits for one.
class TRunListener : public TPointsTap {
 public:
  void PointsAdded(int, const void*, const void*, std::size_t, std::size_t) override {}
  void LinesCleared() override {}
  virtual void PhaseChanged(TRunPhase) {}
  virtual void ActiveChannel(int) {}  // the channel being measured
  virtual void ValueShown(int, const QString&) {}
  virtual void ReplyMissing(int) {}  // the meter of this channel gave no answer in this pass
  virtual void AlarmLevel(int, TAlarmLevel) {}
  virtual void AlarmShown(bool) {}           // "ALARM !!!"
  virtual void LogFailed(const QString&) {}  // the log could not be written (once per episode)
  virtual void LogRecovered() {}
  virtual void RowsWritten(int) {}                   // rows whose end has just reached the log file
  virtual void SettingsChanged(const TSettings&) {}  // published to the measurement thread too
};

// Hands every call on to each listener added, in the order they were added. The user-interface
// thread's alone.
class TRunWatch final : public TRunListener {
 public:
  void Add(TRunListener* listener);
  void Remove(TRunListener* listener);

  void PointsAdded(int line, const void* x, const void* y, std::size_t stride, std::size_t n) override;
  void LinesCleared() override;
  void PhaseChanged(TRunPhase phase) override;
  void ActiveChannel(int channel) override;
  void ValueShown(int channel, const QString& text) override;
  void ReplyMissing(int channel) override;
  void AlarmLevel(int channel, TAlarmLevel level) override;
  void AlarmShown(bool shown) override;
  void LogFailed(const QString& error) override;
  void LogRecovered() override;
  void RowsWritten(int rows) override;
  void SettingsChanged(const TSettings& settings) override;
  void ReadoutOriginSet(std::optional<double> origin) override;

 private:
  std::vector<TRunListener*> listeners_;
};
