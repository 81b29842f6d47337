#include "ui/cycle_display.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <chrono>
#include <future>
#include <memory>

#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/widgets.h"

TDisplayCalls DisplayOn(TForm1& form1) {
  TForm1* f = &form1;
  TDisplayCalls d;
  // Queued calls on one receiver keep their order; a call still queued when the window is gone is
  // dropped with it.
  d.Post = [f](std::function<void()> change) { QMetaObject::invokeMethod(f, std::move(change), Qt::QueuedConnection); };
  d.RunOnUi = [f](std::function<void()> step, std::function<bool()> cancelled) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(
        f,
        [step = std::move(step), done] {
          step();
          done->set_value();
        },
        Qt::QueuedConnection);
    // Waits in short steps so that a shutdown never waits for an event loop that has ended.
    while (finished.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
      if (cancelled()) return false;
    return true;
  };
  d.ShowChannel = [f](int channel) { f->Label16->setText(QString::number(channel)); };
  d.ShowDelay = [f](const QString& text) { f->Label18->setText(text); };
  d.ShowValue = [f](int channel, const QString& text) { f->ValueField[channel]->setText(text); };
  d.AddPoint = [f](int channel, double x, double y) { f->Chart1->AddPoint(channel, x, y); };
  d.ColourField = [f](int channel, TAlarmLevel level) {
    QLineEdit* field = f->ValueField[channel];
    switch (level) {
      case TAlarmLevel::High:
        SetFieldColours(field, Rgb(255, 0, 0), Rgb(255, 255, 255));
        break;
      case TAlarmLevel::Low:
        SetFieldColours(field, Rgb(0, 0, 255), Rgb(255, 255, 255));
        break;
      case TAlarmLevel::Inside:
        SetFieldColours(field, kCream, std::nullopt);
        break;
    }
  };
  d.ShowAlarm = [f](bool shown) { f->Label6->setVisible(shown); };
  d.Beep = [] { QApplication::beep(); };
  d.ShowLogError = [f](const QString& error) {
    f->statusBar()->showMessage(QStringLiteral("Log not written (%1): readings are kept until it can be.").arg(error));
    Dialogs().Message(f, QCoreApplication::applicationName(), error);
  };
  d.LogRecovered = [f] { f->statusBar()->clearMessage(); };
  return d;
}
