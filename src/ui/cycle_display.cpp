#include "ui/cycle_display.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>

#include "acquisition/period.h"
#include "frame/edition.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/text_room.h"
#include "ui/ui_inbox.h"
#include "ui/widgets.h"

TDisplayCalls DisplayOn(TForm1& form1, TUiInbox& inbox) {
  TForm1* f = &form1;
  TUiInbox* in = &inbox;
  TDisplayCalls d;
  d.Post = [in](std::function<void()> change) { in->Post(std::move(change)); };
  d.RunOnUi = [in](std::function<void()> step, std::function<bool()> cancelled) {
    return in->RunAndWait(std::move(step), cancelled);
  };
  d.ShowChannel = [f](int channel) { f->Label16->setText(QString::number(channel)); };
  d.ShowDelay = [f] { f->Label18->setText(DelayText(f->TrackBar1->value(), Edition().AddressedMeters)); };
  d.ShowValue = [f](int channel, const QString& text) { ShowWholeValue(f->ValueField[channel], text); };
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
    f->statusBar()->showMessage(LogNotWrittenText(error));
    f->Dialogs().Message(f, QCoreApplication::applicationName(), error);
  };
  d.LogRecovered = [f] { f->statusBar()->clearMessage(); };
  return d;
}
