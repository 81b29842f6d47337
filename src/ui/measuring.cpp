#include "ui/measuring.h"

#include <fcntl.h>

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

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

QString U(const char* text) { return QString::fromUtf8(text); }

// The log is opened for appending before the switch is told the instrument was found; a log that
// cannot be opened ends the Connect there.
QString CanAppend(const QString& path) {
  int fd = -1;
  if (const int error = OpenFile(path, O_WRONLY | O_APPEND, &fd)) return IoErrorText(error);
  CloseFile(fd);
  return {};
}

bool IsCaption(const QString& caption, const char* english, const char* polish) {
  return caption == U(english) || caption == U(polish);
}

}  // namespace

TMeasuring::TMeasuring(TProgram& program)
    : p_(program), inbox_(program.Form1.get()), scanControl_(program.Clock), control_(program.Clock) {
  TForm1& f = *p_.Form1;
  f.OnOpenComm = [this] { OpenCommClick(); };
  f.OnSaveAs = [this] { Zapisz1Click(); };
  f.OnMinutesChange = [this] { Edit1Change(); };
  f.OnSecondsChange = [this] { Edit2Change(); };
  f.OnDelayChange = [this] { TrackBar1Change(); };
  f.OnShutdown = [this] { Shutdown(); };
}

TMeasuring::~TMeasuring() { Shutdown(); }

void TMeasuring::OpenCommClick() {
  const QString caption = p_.Form1->OpenComm->text();
  if (IsCaption(caption, "&Connect", "&Połącz"))
    Connect();
  else if (IsCaption(caption, "&Measure", "&Mierz"))
    Measure();
  else if (IsCaption(caption, "&Suspend", "&Wstrzymaj"))
    Suspend();
  else
    Resume();
}

void TMeasuring::Connect() {
  if (Scanning()) return;  // one scan at a time; the button is disabled meanwhile anyway
  TForm1& f = *p_.Form1;
  f.OpenComm->setEnabled(false);
  // A log opened meanwhile would receive the header: Open waits until the scan is over.
  f.Otwrz1->setEnabled(false);
  f.statusBar()->showMessage(SearchingText());
  // The scan blocks for a second or more per port that opens, so it runs beside the window; it
  // alone uses the port and the buffers until it has finished.
  scanThread_ = std::thread([this, form = p_.Form1.get()] {
    TScanHooks hooks;
    hooks.Trying = [this, form](int port) {
      const QString device = QString::fromStdString(OpenDevicePath(p_.State.Port));  // just opened
      inbox_.Post([form, port, device] { form->statusBar()->showMessage(TryingPortText(port, device)); });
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
  TLogFiles& files = p_.State.Files;
  TPortState& port = p_.State.Port;
  f.OpenComm->setEnabled(true);
  f.Otwrz1->setEnabled(true);
  f.statusBar()->clearMessage();
  if (result.Found) {
    const QString name = QString::fromLatin1(ReplyText(port.ReplyBuffer).data());
    p_.Dialogs.Message(&f, Tr("Identifing device  :", "Znaleziono  :"), name);
    QString error = CanAppend(files.LogFileName.Get());
    if (error.isEmpty()) {
      if (!Edition().AddressedMeters) {
        PutCommand(port, kIdentifiedCommand);
        SendCommand(port);
        SleepMs(p_.Clock, kIdentifiedPauseMs);
      }
      const QByteArray header = HeaderLines(p_.Clock.Now(), p_.Form3->Edit29->text());
      error = WriteHeader(files.LogFileName.Get(), header);
      if (error.isEmpty()) header_ = header;
    }
    if (error.isEmpty()) {
      f.OpenComm->setText(Tr("&Measure", "&Mierz"));
    } else {
      p_.Dialogs.Message(&f, QCoreApplication::applicationName(), error);
      // A port left open here could never be found by the next Connect.
      ClosePort(port);
      return;
    }
  } else {
    p_.Dialogs.Message(&f, Tr("Warning !", "Uwaga !"),
                       Tr("Device not responding ", "Urządzenie nie odpowiada "));
  }
  f.Chart1->SetAxisAutomatic(TAxis::Bottom, false);
  port.CommandBuffer.fill(0);
  port.ReplyBuffer.fill(0);
}

void TMeasuring::Measure() {
  TForm1& f = *p_.Form1;
  TRunState& s = p_.State;
  if (s.Port.Port.Handle() == kNoPort) {
    p_.Dialogs.Message(&f, QStringLiteral("Error !"), QStringLiteral("Wrong name of port or not active "));
  } else {
    const double now = p_.Clock.Now();
    s.Cycle.MeasureStart = now;
    cycle_ = std::unique_ptr<TCycle>(new TCycle{s, p_.Settings, control_, DisplayOn(f, inbox_), logLock_});
    cycle_->Display.RowWork = [this] { RowWork(p_); };
    cycle_->Log.KnowHeader(header_);  // the log may be gone before the first pass
    // From here on the port and the buffers belong to the measurement thread.
    measureThread_ = std::thread([cycle = cycle_.get()] { MeasureLoop(*cycle); });
    p_.Form3->GroupBox2->setEnabled(false);
    f.Plik1->setEnabled(false);
    f.Otwrz1->setEnabled(false);
    f.Chart1->SetFirstTitleLine(GraphFromText() + DateText(now));
    f.Chart1->SetAxisMaximum(TAxis::Bottom, now + 0.001);
    f.Chart1->SetAxisMinimum(TAxis::Bottom, now);
    f.OpenComm->setText(Tr("&Suspend", "&Wstrzymaj"));
  }
  p_.Form1->Chart1->SetShapeX0(kTemperatureShape, p_.Clock.Now());
}

void TMeasuring::Suspend() {
  TForm1& f = *p_.Form1;
  p_.Form3->GroupBox2->setEnabled(true);
  f.Plik1->setEnabled(true);
  control_.RequestSuspend();
  f.Label16->setText(QString());
  f.OpenComm->setText(Tr("&Resume", "&Wznów"));
}

void TMeasuring::Resume() {
  TForm1& f = *p_.Form1;
  p_.Form3->GroupBox2->setEnabled(false);
  f.Plik1->setEnabled(false);
  control_.Resume();
  f.OpenComm->setText(Tr("&Suspend", "&Wstrzymaj"));
}

void TMeasuring::Zapisz1Click() {
  TForm1& f = *p_.Form1;
  const QString chosen = p_.Dialogs.SaveFileName(&f);
  if (chosen.isEmpty()) return;
  QString error;
  {
    std::lock_guard lock(logLock_);  // no pass writes while the log is copied and switched
    error = SaveLogAs(p_.State.Files, chosen);
  }
  if (!error.isEmpty()) {
    // Logging stays with the current file rather than switching to one that does not exist.
    p_.Dialogs.Message(&f, QCoreApplication::applicationName(), error);
    return;
  }
  SetShownTitle(&f, SaveAsTitle() + chosen);
}

void TMeasuring::Edit1Change() { PeriodChange(); }

void TMeasuring::Edit2Change() { PeriodChange(); }

void TMeasuring::PeriodChange() {
  SetPeriod(p_.State.Period, p_.Form1->Edit1->text(), p_.Form1->Edit2->text(), p_.State.Cycle.ChannelCount);
}

void TMeasuring::TrackBar1Change() {
  p_.Form1->Label18->setText(DelayText(p_.Form1->TrackBar1->value(), Edition().AddressedMeters));
}

void TMeasuring::Shutdown() {
  scanControl_.RequestStop();
  control_.RequestStop();
  // Both threads notice the stop at once: their pauses end, sending gives up, a wait for the window
  // is abandoned. What is left of the work in hand is short and bounded.
  if (scanThread_.joinable()) scanThread_.join();
  if (measureThread_.joinable()) measureThread_.join();
  CloseAllPorts(p_.State.Port);
}
