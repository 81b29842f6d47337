#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "acquisition/measure_cycle.h"
#include "acquisition/run_control.h"
#include "device/connect_scan.h"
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

  bool Scanning() const { return scanThread_.joinable(); }
  bool Measuring() const { return measureThread_.joinable(); }

 private:
  void Connect();
  void ConnectFinished();
  void Measure();
  void Suspend();
  void Resume();
  void PeriodChange();

  TProgram& p_;
  TUiInbox inbox_;          // how both threads hand their work to the windows
  TScanResult scanResult_;  // written by the scan thread, read after it has been joined
  TRunControl scanControl_;
  TRunControl control_;
  std::mutex logLock_;
  QByteArray header_;  // the log's header as Connect wrote it
  std::unique_ptr<TCycle> cycle_;
  std::thread scanThread_;
  std::thread measureThread_;
};
