// The user's zoom of the chart while measuring: the next row sets the axes again; while suspended
// the view stays. Real mouse events on the shown main window, the simulator on a pseudo-terminal.
#include <qcustomplot.h>

#include <QPushButton>
#include <QTest>

#include "measuring_fixture.h"
#include "ui/chart/chart.h"

namespace {

class ChartViewTest : public MeasuringTest {
 protected:
  // Two channels heating, measured 50 times as fast as real time, the main window shown.
  void StartMeasuring() {
    TSettings s = StartSettings();
    s.ChannelCount = 2;
    const int passMs = kQueryPauseMs + (Edition().AddressedMeters ? 0 : 2000);
    StartWith({"--query-step", std::to_string(passMs / 1000.0), "--channel", "1=heat:20:80:60", "--channel",
               "2=heat:20:80:60"},
              s);
    Form1().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form1()));
    ASSERT_TRUE(Connect());
    MeasureFaster(5 * kFactor);
    Press();
  }

  TChart& Chart() { return Form1().Chart(); }

  // A rectangle over the middle of the plot area, dragged with the left button.
  void ZoomWithTheMouse() {
    QCustomPlot* plot = Chart().Plot();
    plot->replot();  // the plot area as the window shows it
    const QRect a = plot->axisRect()->rect();
    const QPoint from = a.topLeft() + QPoint(a.width() / 4, a.height() / 4);
    const QPoint to = a.topLeft() + QPoint(3 * a.width() / 4, 3 * a.height() / 4);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(plot, to);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, to);
  }

  bool Zoomed() { return Chart().Zoomed(TAxis::Bottom) || Chart().Zoomed(TAxis::Left); }
};

TEST_F(ChartViewTest, AZoomWhileMeasuringLastsUntilTheNextRowSetsTheAxes) {
  StartMeasuring();
  ASSERT_TRUE(WaitForRows(2));
  ZoomWithTheMouse();
  ASSERT_TRUE(Zoomed());
  const double zoomedMin = Chart().ShownMinimum(TAxis::Bottom);
  EXPECT_GT(zoomedMin, Chart().AxisMinimum(TAxis::Bottom));

  ASSERT_TRUE(WaitUntil([&] { return !Zoomed(); }, 60000)) << "the next row sets both axes again";
  // Shown is what the rows computed, from the limits the zoom left alone: the growing window
  // starts at the Measure press.
  EXPECT_EQ(Chart().ShownMinimum(TAxis::Bottom), program_.State.Cycle.MeasureStart);
  EXPECT_EQ(Chart().ShownMaximum(TAxis::Bottom), Chart().AxisMaximum(TAxis::Bottom));
  EXPECT_TRUE(Chart().AxisAutomatic(TAxis::Left));
}

TEST_F(ChartViewTest, WhileSuspendedTheViewStaysAndAfterResumeTheNextRowSetsTheAxes) {
  StartMeasuring();
  ASSERT_TRUE(WaitForRows(1));
  Press();  // Suspend
  ASSERT_EQ(Caption(), Tr("&Resume", "&Wznów"));
  // A pass under way at the press goes on to its next pause; when it starts a row, that row sets
  // the axes (and writes the row's start to the log). So: a zoom, a change of the chart and its
  // redraw, and the view must have stayed unless the log grew meanwhile.
  int replots = 0;
  QObject::connect(Chart().Plot(), &QCustomPlot::afterReplot, [&] { ++replots; });
  bool kept = false;
  for (int attempt = 0; attempt < 3 && !kept; ++attempt) {
    const QByteArray log = Log();
    ZoomWithTheMouse();
    ASSERT_TRUE(Zoomed());
    const double min = Chart().ShownMinimum(TAxis::Bottom), max = Chart().ShownMaximum(TAxis::Bottom);
    const int before = replots;
    Chart().SetLineColour(2, Rgb(0, 128, 0));
    ASSERT_TRUE(WaitUntil([&] { return replots > before; }));
    if (Log() != log) continue;
    EXPECT_TRUE(Zoomed());
    EXPECT_EQ(Chart().ShownMinimum(TAxis::Bottom), min);
    EXPECT_EQ(Chart().ShownMaximum(TAxis::Bottom), max);
    kept = true;
  }
  ASSERT_TRUE(kept) << "three zooms, each overtaken by a row while suspended";

  const QByteArray atResume = Log();
  Press();  // Resume
  ASSERT_TRUE(WaitUntil([&] { return !Zoomed(); }, 60000));
  EXPECT_GT(Log().size(), atResume.size()) << "a row started";
  EXPECT_EQ(Chart().ShownMinimum(TAxis::Bottom), program_.State.Cycle.MeasureStart);
}

}  // namespace
