#pragma once

#include "ui/run_watch.h"

struct TProgram;
class TWebData;

// Feeds the web view's data from what the run shows, on the user-interface thread. Every call
// hands a copy on and returns at once. The process markers' state has no call of its own: it is
// read (an atomic) at each call and fed when it has changed.
class TWebListener final : public TRunListener {
 public:
  TWebListener(TProgram& program, TWebData& data);
  ~TWebListener() override;  // leaves the program's watch
  TWebListener(const TWebListener&) = delete;
  TWebListener& operator=(const TWebListener&) = delete;

  // Joins the program's watch and feeds what is shown already: the settings, the phase, the
  // lines' origin and the markers. After StartProgram (the windows exist), or before it.
  void Attach();

  void PointsAdded(int line, const void* x, const void* y, std::size_t stride, std::size_t n) override;
  void LinesCleared() override;
  void ReadoutOriginSet(std::optional<double> origin) override;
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

 private:
  void FollowMarkers();

  TProgram& program_;
  TWebData& data_;
  bool attached_ = false;
  int markers_ = -1;  // the marker state last fed
};
