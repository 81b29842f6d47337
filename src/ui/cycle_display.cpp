#include "ui/cycle_display.h"

#include <QApplication>

#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/ui_inbox.h"

TDisplayCalls DisplayOn(TForm1& form1, TUiInbox& inbox) {
  TForm1* f = &form1;
  TUiInbox* in = &inbox;
  TDisplayCalls d;
  d.Post = [in](std::function<void()> change) { in->Post(std::move(change)); };
  d.RunOnUi = [in](std::function<void()> step, std::function<bool()> cancelled) {
    return in->RunAndWait(std::move(step), cancelled);
  };
  d.ShowChannel = [f](int channel) { f->ShowActiveChannel(channel); };
  d.ShowDelay = [f] { f->ShowDelay(); };
  d.ShowValue = [f](int channel, const QString& text) { f->ShowReading(channel, text); };
  d.AddPoint = [f](int channel, double x, double y) { f->Chart().AddPoint(channel, x, y); };
  d.ColourField = [f](int channel, TAlarmLevel level) { f->ShowAlarmLevel(channel, level); };
  d.ShowAlarm = [f](bool shown) { f->ShowAlarm(shown); };
  d.Beep = [] { QApplication::beep(); };
  d.ShowLogError = [f](const QString& error) {
    f->ShowStatus(LogNotWrittenText(error));
    f->Dialogs().Message(f, QCoreApplication::applicationName(), error);
  };
  d.LogRecovered = [f] { f->ClearStatus(); };
  return d;
}
