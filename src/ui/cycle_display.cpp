/*
 * Builds the callbacks through which measurement code changes the display. Each lambda captures
 * raw pointers to the window, the inbox and the watch, so all three must outlive the returned
 * TDisplayCalls. Post and RunOnUi hand work to the inbox. Most other entries change the window
 * first and then tell the watch of the same change. Beep, ReplyMissing and RowsWritten touch only
 * one of them, or neither.
 */
#include "ui/cycle_display.h"

#include <QApplication>

#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/run_watch.h"
#include "ui/ui_inbox.h"

TDisplayCalls DisplayOn(TForm1& form1, TUiInbox& inbox, TRunWatch& watch) {
  TForm1* f = &form1;
  TUiInbox* in = &inbox;
  TRunWatch* w = &watch;
  TDisplayCalls d;
  // The change is moved into the inbox as it is; nothing runs here.
  d.Post = [in](std::function<void()> change) { in->Post(std::move(change)); };
  // Whatever the inbox's RunAndWait returns is passed back to the caller unchanged.
  d.RunOnUi = [in](std::function<void()> step, std::function<bool()> cancelled) {
    return in->RunAndWait(std::move(step), cancelled);
  };
  d.ShowChannel = [f, w](int channel) {
    f->ShowActiveChannel(channel);
    w->ActiveChannel(channel);
  };
  d.ShowDelay = [f] { f->ShowDelay(); };
  d.ShowValue = [f, w](int channel, const QString& text) {
    f->ShowReading(channel, text);
    w->ValueShown(channel, text);
  };
  d.AddPoint = [f](int channel, double x, double y) { f->Chart().AddPoint(channel, x, y); };
  d.ColourField = [f, w](int channel, TAlarmLevel level) {
    f->ShowAlarmLevel(channel, level);
    w->AlarmLevel(channel, level);
  };
  d.ShowAlarm = [f, w](bool shown) {
    f->ShowAlarm(shown);
    w->AlarmShown(shown);
  };
  d.Beep = [] { QApplication::beep(); };
  d.ReplyMissing = [w](int channel) { w->ReplyMissing(channel); };
  // The status text and the watch are updated before the modal message box, which blocks until
  // dismissed, so both already show the failure while it waits.
  d.ShowLogError = [f, w](const QString& error) {
    f->ShowStatus(LogNotWrittenText(error));
    w->LogFailed(error);
    f->Dialogs().Message(f, QCoreApplication::applicationName(), error);
  };
  d.RowsWritten = [w](int rows) { w->RowsWritten(rows); };
  d.LogRecovered = [f, w] {
    f->ClearStatus();
    w->LogRecovered();
  };
  return d;
}
