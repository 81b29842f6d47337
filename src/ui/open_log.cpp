#include "ui/open_log.h"

#include <QApplication>

#include "files/log_replay.h"
#include "frame/date_time.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/measuring.h"
#include "ui/replay_feed.h"
#include "ui/settings_window.h"
#include "ui/startup.h"
#include "ui/widgets.h"

namespace {

// A long log takes a moment; the pointer says so. Restored on every way out.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

void Otwrz1Click(TProgram& program) {
  TForm1& form = *program.Form1;
  if (program.Measuring && program.Measuring->Busy()) return;  // as a click that got through would
  TChart& chart = form.Chart();
  const QString name = program.Dialogs.OpenFileName(&form);
  if (name.isEmpty()) return;

  TReplayResult result;
  {
    TWaitCursor wait;
    // Nothing changes until the file has given its first bytes: a name that cannot be read
    // leaves the lines, the log name and Connect as they were.
    const auto begin = [&] {
      program.State.Files.LogFileName.Set(
          name);  // shared text: a measuring pass may read the name at any time
      chart.ClearLines();
    };
    // Straight into the chart's lines, a run of rows at a time: no second copy of a long log. The
    // file is read on a helper thread meanwhile; everything here stays on this thread.
    result = ReplayLogIntoChart(chart, name, begin);
  }

  if (result.Opened) {
    if (result.HeaderLines >= 1) {
      if (program.Measuring) program.Measuring->EndLiveUse();
      SetShownTitle(&form, SaveAsTitle() + program.State.Files.LogFileName.Get());
    }
    if (result.HeaderLines >= 2 && program.Form3)
      program.Form3->SetProcessTemperatureText(result.ProcessTemperature);
    if (result.RowLines > 0) chart.SetAxisAutomatic(TAxis::Bottom, true);
    if (result.StartX) {
      chart.SetShapeX0(kStartShape, *result.StartX);
      chart.SetShapeX1(kStartShape, *result.StartX);
    }
    if (result.StopX) {
      chart.SetShapeX0(kStopShape, *result.StopX);
      chart.SetShapeX1(kStopShape, *result.StopX);
    }
    // Atomic: the markers button reads it without a lock (no measuring runs after a replay).
    if (result.MarkerState) program.State.Markers.MarkerState.store(*result.MarkerState);
    if (result.Rows > 0) {
      chart.SetFirstTitleLine(GraphFromText() + result.DateText);
      // The replay's x counts days from the log's first day: the chart's read-out names their dates.
      const QDate first = QDate::fromString(result.DateText, QStringLiteral("yyyy-MM-dd"));
      chart.SetReadoutOrigin(first.isValid() ? std::optional<double>(ToDateTime(first.startOfDay()))
                                             : std::nullopt);
    }
  }
  if (!result.Error.isEmpty())
    program.Dialogs.Message(&form, QCoreApplication::applicationName(), result.Error);
}
