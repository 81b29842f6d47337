#include "ui/measuring.h"

#include <fcntl.h>

#include <QCoreApplication>

#include "acquisition/period.h"
#include "device/serial_port.h"
#include "files/io_error.h"
#include "files/log_file.h"
#include "files/posix_file.h"
#include "frame/clock.h"
#include "frame/date_time.h"
#include "frame/edition.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/cycle_display.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/row_work.h"
#include "ui/settings_window.h"
#include "ui/startup.h"
#include "ui/widgets.h"

namespace {

// The log is opened for appending before the switch is told the instrument was found; a log that
// cannot be opened ends the Connect there.
QString CanAppend(const QString& path) {
  int fd = -1;
  if (const int error = OpenFile(path, O_WRONLY | O_APPEND, &fd)) return IoErrorText(error);
  CloseFile(fd);
  return {};
}

}  // namespace

TMeasuring::TMeasuring(TProgram& program)
    : p_(program), inbox_(program.Form1.get()), scanControl_(program.Clock), control_(program.Clock) {
  TForm1* f = p_.Form1.get();
  QObject::connect(f, &TForm1::RunButtonClicked, f, [this] { OpenCommClick(); });
  QObject::connect(f, &TForm1::SaveAsClicked, f, [this] { Zapisz1Click(); });
  QObject::connect(f, &TForm1::PeriodMinutesChanged, f, [this] { Edit1Change(); });
  QObject::connect(f, &TForm1::PeriodSecondsChanged, f, [this] { Edit2Change(); });
  QObject::connect(f, &TForm1::DelayChanged, f, [this] { TrackBar1Change(); });
  QObject::connect(f, &TForm1::ShutdownRequested, f, [this] { Shutdown(); });
}

TMeasuring::~TMeasuring() { Shutdown(); }

void TMeasuring::OpenCommClick() {
  if (busy_) return;  // the button is disabled meanwhile
  switch (phase_) {
    case TRunPhase::Idle:
      Connect();
      break;
    case TRunPhase::Connected:
      Measure();
      break;
    case TRunPhase::Measuring:
      Suspend();
      break;
    case TRunPhase::Suspended:
      Resume();
      break;
    case TRunPhase::Scanning:  // the button is disabled meanwhile
    case TRunPhase::Replayed:  // the button is disabled for the rest of the run
      break;
  }
}

void TMeasuring::SetPhase(TRunPhase phase) {
  phase_ = phase;
  p_.Form1->ShowRunPhase(phase);
  p_.Form3->EnableAlarms(phase != TRunPhase::Measuring);
  p_.Watch.PhaseChanged(phase);
}

void TMeasuring::EndLiveUse() { SetPhase(TRunPhase::Replayed); }

void TMeasuring::Connect() {
  if (Scanning()) return;  // one scan at a time; the button is disabled meanwhile anyway
  TForm1& f = *p_.Form1;
  // A log opened meanwhile would receive the header: Open waits until the scan is over.
  SetPhase(TRunPhase::Scanning);
  f.ShowStatus(SearchingText());
  // The scan blocks for a second or more per port that opens, so it runs beside the window; it
  // alone uses the port and the buffers until it has finished.
  scanThread_ = std::thread([this, form = p_.Form1.get()] {
    TScanHooks hooks;
    hooks.Trying = [this, form](int port) {
      const QString device = QString::fromStdString(OpenDevicePath(p_.State.Port));  // just opened
      inbox_.Post([form, port, device] { form->ShowStatus(TryingPortText(port, device)); });
    };
    hooks.Pause = [this](long long ms) { return scanControl_.Pause(ms); };
    scanResult_ = ScanPorts(p_.State.Port, Edition().AddressedMeters, hooks);
    if (scanResult_.Cancelled) return;
    inbox_.Post([this] { ConnectFinished(); });
  });
}

void TMeasuring::ConnectFinished() {
  if (!scanThread_.joinable()) return;  // the program is ending
  scanThread_.join();                   // it has posted its last word
  const TScanResult result = scanResult_;
  TForm1& f = *p_.Form1;
  TPortState& port = p_.State.Port;
  SetPhase(TRunPhase::Idle);
  f.ClearStatus();
  if (!result.Found) {
    p_.Dialogs.Message(&f, Tr("Warning !", "Uwaga !"),
                       Tr("Device not responding ", "Urządzenie nie odpowiada "));
    ConnectEnded();
    return;
  }
  const QString name = QString::fromLatin1(ReplyText(port.ReplyBuffer).data());
  p_.Dialogs.Message(&f, Tr("Identifing device  :", "Znaleziono  :"), name);
  // The command, its pause and the header's writing with its sync take a while: they run beside
  // the window, which shows it is busy and takes no command meanwhile. Until they end, this thread
  // alone uses the port and the buffers, as the scan did.
  SetBusy(true);
  const QString processTemperature = p_.Form3->ProcessTemperatureText();
  workThread_ = std::thread([this, processTemperature] {
    TLogFiles& files = p_.State.Files;
    TPortState& port = p_.State.Port;
    QString error = CanAppend(files.LogFileName.Get());
    QByteArray header;
    if (error.isEmpty()) {
      if (!Edition().AddressedMeters) {
        PutCommand(port, kIdentifiedCommand);
        SendCommand(port);
        SleepMs(p_.Clock, kIdentifiedPauseMs);
      }
      header = HeaderLines(p_.Clock.Now(), processTemperature);
      error = WriteHeader(files.LogFileName.Get(), header);
    }
    // A port left open here could never be found by the next Connect.
    if (!error.isEmpty()) ClosePort(port);
    inbox_.Post([this, error, header] { HeaderWritten(error, header); });
  });
}

void TMeasuring::HeaderWritten(const QString& error, const QByteArray& header) {
  if (!workThread_.joinable()) return;  // the program is ending
  workThread_.join();
  SetBusy(false);
  if (!error.isEmpty()) {
    p_.Dialogs.Message(p_.Form1.get(), QCoreApplication::applicationName(), error);
    return;
  }
  header_ = header;
  SetPhase(TRunPhase::Connected);
  ConnectEnded();
}

void TMeasuring::ConnectEnded() {
  p_.Form1->Chart().SetAxisAutomatic(TAxis::Bottom, false);
  p_.State.Port.CommandBuffer.fill(0);
  p_.State.Port.ReplyBuffer.fill(0);
}

void TMeasuring::SetBusy(bool busy) {
  busy_ = busy;
  p_.Form1->ShowBusy(busy);
}

void TMeasuring::Measure() {
  TForm1& f = *p_.Form1;
  TRunState& s = p_.State;
  if (s.Port.Port.Handle() == kNoPort) {
    p_.Dialogs.Message(&f, QStringLiteral("Error !"), QStringLiteral("Wrong name of port or not active "));
  } else {
    const double now = p_.Clock.Now();
    s.Cycle.MeasureStart = now;
    cycle_ = std::unique_ptr<TCycle>(
        new TCycle{s, p_.Settings, control_, DisplayOn(f, inbox_, p_.Watch), logLock_});
    cycle_->Display.RowWork = [this] { RowWork(p_); };
    cycle_->Log.KnowHeader(header_);  // the log may be gone before the first pass
    // From here on the port and the buffers belong to the measurement thread.
    measureThread_ = std::thread([cycle = cycle_.get()] { MeasureLoop(*cycle); });
    f.Chart().SetFirstTitleLine(GraphFromText() + DateText(now));
    f.Chart().SetAxisMaximum(TAxis::Bottom, now + 0.001);
    f.Chart().SetAxisMinimum(TAxis::Bottom, now);
    SetPhase(TRunPhase::Measuring);
  }
  f.Chart().SetShapeX0(kTemperatureShape, p_.Clock.Now());
}

void TMeasuring::Suspend() {
  control_.RequestSuspend();
  p_.Form1->ClearActiveChannel();
  SetPhase(TRunPhase::Suspended);
}

void TMeasuring::Resume() {
  control_.Resume();
  SetPhase(TRunPhase::Measuring);
}

void TMeasuring::Zapisz1Click() {
  if (busy_) return;  // one command at a time; the menu is disabled meanwhile anyway
  TForm1& f = *p_.Form1;
  const QString chosen = p_.Dialogs.SaveFileName(&f);
  if (chosen.isEmpty()) return;
  // Copying a long log takes seconds: it runs beside the window, which shows it is busy.
  SetBusy(true);
  workThread_ = std::thread([this, chosen] {
    QString error;
    {
      // No pass writes while the log is copied and switched. Save as is open only while no pass
      // runs (before Measure, or suspended, and Resume waits for the copy): the lock waits at most
      // for the pass that was writing when Suspend came, whose bytes then go into the copy.
      std::lock_guard lock(logLock_);
      error = SaveLogAs(p_.State.Files, chosen);
    }
    inbox_.Post([this, chosen, error] { LogSaved(chosen, error); });
  });
}

void TMeasuring::LogSaved(const QString& name, const QString& error) {
  if (!workThread_.joinable()) return;  // the program is ending
  workThread_.join();
  SetBusy(false);
  TForm1& f = *p_.Form1;
  if (!error.isEmpty()) {
    // Logging stays with the current file rather than switching to one that does not exist.
    p_.Dialogs.Message(&f, QCoreApplication::applicationName(), error);
    return;
  }
  SetShownTitle(&f, SaveAsTitle() + name);
}

void TMeasuring::Edit1Change() { PeriodChange(); }

void TMeasuring::Edit2Change() { PeriodChange(); }

void TMeasuring::PeriodChange() {
  SetPeriod(p_.State.Period, p_.Form1->PeriodMinutesText(), p_.Form1->PeriodSecondsText(),
            p_.State.Cycle.ChannelCount);
}

void TMeasuring::TrackBar1Change() { p_.Form1->ShowDelay(); }

void TMeasuring::Shutdown() {
  scanControl_.RequestStop();
  control_.RequestStop();
  // Both threads notice the stop at once: their pauses end, sending gives up, a wait for the window
  // is abandoned. What is left of the work in hand is short and bounded.
  if (scanThread_.joinable()) scanThread_.join();
  if (workThread_.joinable()) workThread_.join();  // a header or a copy: short or bounded by the disk
  if (measureThread_.joinable()) measureThread_.join();
  CloseAllPorts(p_.State.Port);
}
