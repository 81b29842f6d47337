#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "acquisition/measure_cycle.h"
#include "acquisition/run_control.h"
#include "device/connect_scan.h"
#include "ui/run_phase.h"
#include "ui/ui_inbox.h"

struct TProgram;

// The main button and what hangs on it: the Connect scan, Measure, Suspend and Resume, the
// measuring period's handlers, Save as, and the orderly end of the measurement thread.
class TMeasuring {
 public:
  explicit TMeasuring(TProgram& program);
  ~TMeasuring();

  void OpenCommClick();
  void Zapisz1Click();     // Save as
  void Edit1Change();      // minutes of the measuring period
  void Edit2Change();      // seconds of the measuring period
  void TrackBar1Change();  // measuring delay
  // After the user confirmed the end: nothing more is sent or written. Does not wait out a pause.
  void Shutdown();

  TRunPhase Phase() const { return phase_; }
  // A log was opened: the main button stays disabled, with its caption, for the rest of the run.
  void EndLiveUse();

  bool Scanning() const { return scanThread_.joinable(); }
  // A Connect's last steps or a Save as run beside the window; no command is taken meanwhile.
  bool Busy() const { return busy_; }
  bool Measuring() const { return measureThread_.joinable(); }

 private:
  void Connect();
  void ConnectFinished();
  void HeaderWritten(const QString& error, const QByteArray& header);
  void ConnectEnded();
  void LogSaved(const QString& name, const QString& error);
  void SetBusy(bool busy);
  void Measure();
  void Suspend();
  void Resume();
  void SetPhase(TRunPhase phase);
  void PeriodChange();

  TProgram& p_;
  TRunPhase phase_ = TRunPhase::Idle;  // the user-interface thread's alone
  bool busy_ = false;                  // the same
  TUiInbox inbox_;                     // how both threads hand their work to the windows
  TScanResult scanResult_;             // written by the scan thread, read after it has been joined
  TRunControl scanControl_;
  TRunControl control_;
  std::mutex logLock_;
  QByteArray header_;  // the log's header as Connect wrote it
  std::unique_ptr<TCycle> cycle_;
  std::thread scanThread_;
  std::thread workThread_;  // the Connect's header or a Save as, one at a time
  std::thread measureThread_;
};
