// After Open the user's zoom of the chart stays while the log is looked at; the next Open starts
// from the whole of the new log. Real mouse events on the shown main window.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>
#include <cstdio>

#include "files/log_file.h"
#include "form_fixture.h"
#include "frame/date_time.h"
#include "ui/chart/axis_tickers.h"
#include "ui/chart/chart.h"
#include "ui/main_window.h"
#include "ui/markers_button.h"
#include "ui/open_log.h"

namespace {

// A log of `hours` hours from 06:00 on `day` of March 2024, a row every ten minutes, three channels.
QByteArray Log(int day, int hours) {
  const double start = ToDateTime(QDateTime(QDate(2024, 3, day), QTime(6, 0)));
  QByteArray bytes = HeaderLines(start, QStringLiteral("70"));
  for (int i = 0; i <= hours * 6; ++i) {
    bytes += RowStart(i, start + i / 144.0);
    for (int k = 0; k < 3; ++k) {
      char value[16];
      std::snprintf(value, sizeof value, "%+07.1f", 100.0 + 10 * k + i);
      bytes += ValueField(value);
    }
    bytes += RowEnd('N');
  }
  return bytes;
}

class ChartViewAfterOpen : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    WriteConfig();
    ASSERT_EQ(Start(), 0);
    Form1().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form1()));
  }
  TChart& Chart() { return Form1().Chart(); }
  void Open(int day, int hours) {
    QFile f(Path(QStringLiteral("log%1.txt").arg(day)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Log(day, hours));
    f.close();
    dialogs_.FileAnswers.push_back(f.fileName());
    Otwrz1Click(program_);
    Chart().Plot()->replot();
  }
  void Drag(QPointF fromShare, QPointF toShare) {
    QCustomPlot* plot = Chart().Plot();
    const QRect a = plot->axisRect()->rect();
    auto at = [&](QPointF s) {
      return a.topLeft() + QPoint(int(s.x() * a.width()), int(s.y() * a.height()));
    };
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, at(fromShare));
    QTest::mouseMove(plot, at(toShare));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, at(toShare));
  }
};

TEST_F(ChartViewAfterOpen, TheViewStaysWhileTheLogIsLookedAtAndTheNextOpenShowsAllOfTheNewLog) {
  Open(5, 12);
  ASSERT_TRUE(Chart().AxisAutomatic(TAxis::Bottom));
  const double logStart = Chart().AxisMinimum(TAxis::Bottom);
  Drag({0.5, 0.1}, {0.75, 0.9});
  ASSERT_TRUE(Chart().Zoomed(TAxis::Bottom));
  const double min = Chart().ShownMinimum(TAxis::Bottom), max = Chart().ShownMaximum(TAxis::Bottom);
  EXPECT_NEAR(min, logStart + 0.25, 0.01);  // half of the twelve hours in

  // The read-out names the log's date: a replay's x counts days from its first day.
  QCustomPlot* plot = Chart().Plot();
  plot->replot();
  const QPoint middle = plot->axisRect()->rect().center();
  QTest::mouseMove(plot, middle);
  ASSERT_TRUE(Chart().Readout().CursorShown());
  const double at = DaysOfKey(plot->xAxis->pixelToCoord(middle.x()));
  EXPECT_EQ(Chart().Readout().Lines()[0].Text,
            QStringLiteral("2024-03-05 ") + FromDateTime(at).time().toString(QStringLiteral("HH:mm:ss")));

  // Looking on: markers, a line hidden and shown again, redraws.
  Button1Click(program_);
  LineBox(Form1(), 2)->click();
  LineBox(Form1(), 2)->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Chart().ShownMinimum(TAxis::Bottom), min);
  EXPECT_EQ(Chart().ShownMaximum(TAxis::Bottom), max);
  Chart().Plot()->replot();
  EXPECT_NEAR(DaysOfKey(Chart().Plot()->xAxis->range().lower), min, 1e-9);

  Open(9, 3);
  EXPECT_FALSE(Chart().Zoomed(TAxis::Bottom));
  EXPECT_FALSE(Chart().Zoomed(TAxis::Left));
  // The whole new log (a replay draws the time of day), as far as the shown markers let it.
  EXPECT_EQ(Chart().ShownMinimum(TAxis::Bottom), Chart().AxisMinimum(TAxis::Bottom));
  EXPECT_EQ(Chart().ShownMaximum(TAxis::Bottom), Chart().AxisMaximum(TAxis::Bottom));
  EXPECT_NEAR(Chart().ShownMinimum(TAxis::Bottom), 0.25, 1e-6);
  EXPECT_GE(Chart().ShownMaximum(TAxis::Bottom), 0.375 - 1e-6);
}

// Undo after Open: the time axis follows the whole log again, as Open left it.
TEST_F(ChartViewAfterOpen, UndoGoesBackToTheWholeLog) {
  Open(5, 12);
  const double min = Chart().AxisMinimum(TAxis::Bottom), max = Chart().AxisMaximum(TAxis::Bottom);
  Drag({0.2, 0.2}, {0.4, 0.6});
  Drag({0.3, 0.3}, {0.6, 0.6});
  Drag({0.8, 0.8}, {0.1, 0.1});
  EXPECT_TRUE(Chart().AxisAutomatic(TAxis::Bottom));
  EXPECT_EQ(Chart().ShownMinimum(TAxis::Bottom), min);
  EXPECT_EQ(Chart().ShownMaximum(TAxis::Bottom), max);
}

}  // namespace
