// The chart's mouse, driven with real mouse and wheel events on a shown chart: what each gesture
// does to the shown axes is checked against QCustomPlot's own mapping of the pixels it drew.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <random>

#include "frame/date_time.h"
#include "points/point_store.h"
#include "ui/chart/axis_tickers.h"
#include "ui/chart/chart.h"
#include "ui/chart/view.h"

namespace {

constexpr double kDay = 45292;  // 2024-01-01
constexpr double kOneMinute = 1.0 / 1440;

// A shown chart with two lines over one day: line 1 a reading every minute (value: the minute of
// the day / 10), line 2 every ten minutes, line 3 hidden; time axis one day, temperature 0..150.
class ChartMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int line : {1, 2, 3}) chart_.SetLineVisible(line, line != 3);
    for (int m = 0; m < 1440; ++m) chart_.AddPoint(1, kDay + m * kOneMinute, m / 10.0);
    for (int m = 0; m < 1440; m += 10) chart_.AddPoint(2, kDay + m * kOneMinute, 150 - m / 10.0);
    chart_.AddPoint(3, kDay + 0.5, 77);
    chart_.SetLineTitle(1, QStringLiteral("Kiln"));
    chart_.SetLineTitle(2, QStringLiteral("Flue"));
    chart_.SetAxisRange(TAxis::Bottom, kDay, kDay + 1);
    chart_.SetAxisRange(TAxis::Left, 0, 150);
    chart_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart_));
    Redraw();
  }

  QCustomPlot* Plot() { return chart_.Plot(); }
  QRect Area() { return Plot()->axisRect()->rect(); }
  // A point of the plot area, as shares of its width and height from the top left.
  QPoint At(double right, double down) {
    const QRect a = Area();
    return QPoint(a.left() + int(right * a.width()), a.top() + int(down * a.height()));
  }
  void Redraw() { Plot()->replot(); }
  // What the last drawing shows at a pixel.
  double TimeAt(QPoint p) { return DaysOfKey(Plot()->xAxis->pixelToCoord(p.x())); }
  double ValueAt(QPoint p) { return Plot()->yAxis->pixelToCoord(p.y()); }

  void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(Plot(), button, Qt::NoModifier, from);
    // Through a point on the way, as a hand moves: the gesture follows every move.
    QMouseEvent halfway(QEvent::MouseMove, (from + to) / 2, Plot()->mapToGlobal((from + to) / 2),
                        Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(Plot(), &halfway);
    QMouseEvent there(QEvent::MouseMove, to, Plot()->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(Plot(), &there);
    QTest::mouseRelease(Plot(), button, Qt::NoModifier, to);
  }
  void Wheel(QPoint at, int eighths, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent wheel(at, Plot()->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Plot(), &wheel);
  }
  void MoveTo(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, Plot()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Plot(), &move);
  }

  TChart chart_;
};

TEST_F(ChartMouse, ARectangleTowardsTheLowerRightZoomsBothAxesToWhatItCovered) {
  const QPoint from = At(0.2, 0.3), to = At(0.45, 0.7);
  const double t0 = TimeAt(from), t1 = TimeAt(to), top = ValueAt(from), bottom = ValueAt(to);
  QTest::mousePress(Plot(), Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, to, Plot()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Plot(), &move);
  EXPECT_EQ(chart_.Readout().Band(), QRect(from, to)) << "the rectangle is drawn while dragging";
  QTest::mouseRelease(Plot(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_TRUE(chart_.Readout().Band().isNull());

  EXPECT_NEAR(chart_.ShownMinimum(TAxis::Bottom), t0, 1e-9);
  EXPECT_NEAR(chart_.ShownMaximum(TAxis::Bottom), t1, 1e-9);
  EXPECT_NEAR(chart_.ShownMinimum(TAxis::Left), bottom, 1e-9);
  EXPECT_NEAR(chart_.ShownMaximum(TAxis::Left), top, 1e-9);
  // Drawn so: the rectangle's time edges now are the plot area's edges.
  Redraw();
  EXPECT_NEAR(TimeAt(Area().topLeft()), t0, 1e-9);
  EXPECT_NEAR(DaysOfKey(Plot()->xAxis->range().upper), t1, 1e-9);
  // The program's own limits stay: a row of measuring computes from them as it would unzoomed.
  EXPECT_EQ(chart_.AxisMinimum(TAxis::Bottom), kDay);
  EXPECT_EQ(chart_.AxisMaximum(TAxis::Bottom), kDay + 1);
  EXPECT_EQ(chart_.AxisMaximum(TAxis::Left), 150);
}

struct TDragCase {
  const char* Name;
  double DX, DY;  // in pixels, from the middle of the plot area
  TDrag Outcome;
};

class DragDirections : public ChartMouse, public ::testing::WithParamInterface<TDragCase> {};

// A first zoom, then the drag of the case: only a drag towards the lower right zooms again, every
// other drag goes back to the axes before the first zoom, a wobble of a click changes nothing.
TEST_P(DragDirections, ZoomUndoOrNothing) {
  chart_.SetAxisAutomatic(TAxis::Left, true);  // automatic again after an undo
  const double autoLow = chart_.AxisMinimum(TAxis::Left), autoHigh = chart_.AxisMaximum(TAxis::Left);
  Drag(Qt::LeftButton, At(0.1, 0.1), At(0.6, 0.6));
  Redraw();
  const double zoomedMin = chart_.ShownMinimum(TAxis::Bottom), zoomedLow = chart_.ShownMinimum(TAxis::Left);
  ASSERT_GT(zoomedMin, kDay + 0.05);

  const QPoint from = At(0.5, 0.5), to = from + QPoint(int(GetParam().DX), int(GetParam().DY));
  const double t0 = TimeAt(from), t1 = TimeAt(to);
  Drag(Qt::LeftButton, from, to);
  switch (GetParam().Outcome) {
    case TDrag::Zoom:
      EXPECT_NEAR(chart_.ShownMinimum(TAxis::Bottom), t0, 1e-9);
      EXPECT_NEAR(chart_.ShownMaximum(TAxis::Bottom), t1, 1e-9);
      EXPECT_TRUE(chart_.Zoomed(TAxis::Left));
      break;
    case TDrag::Undo:
      EXPECT_FALSE(chart_.Zoomed(TAxis::Bottom));
      EXPECT_FALSE(chart_.Zoomed(TAxis::Left));
      EXPECT_EQ(chart_.ShownMinimum(TAxis::Bottom), kDay);
      EXPECT_EQ(chart_.ShownMaximum(TAxis::Bottom), kDay + 1);
      EXPECT_TRUE(chart_.AxisAutomatic(TAxis::Left));
      EXPECT_EQ(chart_.ShownMinimum(TAxis::Left), autoLow);
      EXPECT_EQ(chart_.ShownMaximum(TAxis::Left), autoHigh);
      break;
    case TDrag::None:
      EXPECT_EQ(chart_.ShownMinimum(TAxis::Bottom), zoomedMin);
      EXPECT_EQ(chart_.ShownMinimum(TAxis::Left), zoomedLow);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DragDirections,
                         ::testing::Values(TDragCase{"LowerRight", 60, 40, TDrag::Zoom},
                                           TDragCase{"UpperLeft", -60, -40, TDrag::Undo},
                                           TDragCase{"StraightLeft", -60, 0, TDrag::Undo},
                                           TDragCase{"UpperRight", 60, -40, TDrag::Undo},
                                           TDragCase{"LowerLeft", -60, 40, TDrag::Undo},
                                           TDragCase{"AWobbleOfAClick", 2, 3, TDrag::None},
                                           TDragCase{"FlatToTheRight", 60, 2, TDrag::None}),
                         [](const auto& info) { return info.param.Name; });

TEST_F(ChartMouse, UndoAfterSeveralZoomsScrollsAndWheelsGoesBackToTheFirstView) {
  Drag(Qt::LeftButton, At(0.1, 0.1), At(0.7, 0.8));
  Redraw();
  Drag(Qt::LeftButton, At(0.3, 0.2), At(0.6, 0.5));
  Redraw();
  Drag(Qt::RightButton, At(0.5, 0.5), At(0.3, 0.6));
  Redraw();
  Wheel(At(0.5, 0.5), 240);
  ASSERT_LT(chart_.ShownMaximum(TAxis::Bottom) - chart_.ShownMinimum(TAxis::Bottom), 0.2);
  Drag(Qt::LeftButton, At(0.8, 0.8), At(0.2, 0.2));
  EXPECT_EQ(chart_.ShownMinimum(TAxis::Bottom), kDay);
  EXPECT_EQ(chart_.ShownMaximum(TAxis::Bottom), kDay + 1);
  EXPECT_EQ(chart_.ShownMinimum(TAxis::Left), 0);
  EXPECT_EQ(chart_.ShownMaximum(TAxis::Left), 150);
  EXPECT_FALSE(chart_.AxisAutomatic(TAxis::Left)) << "manual where it was manual";
}

TEST_F(ChartMouse, RightDragKeepsTheValuesUnderTheMouseAsItMovesBothAxes) {
  Drag(Qt::LeftButton, At(0.2, 0.2), At(0.6, 0.6));  // a zoomed view, so both directions have room
  Redraw();
  const QPoint from = At(0.5, 0.5), to = At(0.3, 0.8);
  const double time = TimeAt(from), value = ValueAt(from);
  const double width = chart_.ShownMaximum(TAxis::Bottom) - chart_.ShownMinimum(TAxis::Bottom);
  Drag(Qt::RightButton, from, to);
  Redraw();
  const double pixelDays = width / Area().width();
  EXPECT_NEAR(TimeAt(to), time, pixelDays * 1e-6);
  EXPECT_NEAR(ValueAt(to), value, 1e-6);
  EXPECT_NEAR(chart_.ShownMaximum(TAxis::Bottom) - chart_.ShownMinimum(TAxis::Bottom), width, 1e-9)
      << "a scroll keeps the span";
  EXPECT_GT(chart_.ShownMinimum(TAxis::Bottom), kDay + 0.2) << "moved later: the mouse went left";
  EXPECT_EQ(chart_.AxisMinimum(TAxis::Bottom), kDay);
}

TEST_F(ChartMouse, WheelZoomsTheTimeAxisAboutTheMouseAndCtrlWheelTheTemperatureAxis) {
  const QPoint at = At(0.3, 0.6);
  const double time = TimeAt(at), value = ValueAt(at);
  Wheel(at, 120);  // one notch away from the user: closer
  Redraw();
  EXPECT_NEAR(chart_.ShownMaximum(TAxis::Bottom) - chart_.ShownMinimum(TAxis::Bottom), 0.8, 1e-9);
  EXPECT_NEAR(TimeAt(at), time, 1e-7);
  EXPECT_EQ(chart_.ShownMinimum(TAxis::Left), 0);
  EXPECT_EQ(chart_.ShownMaximum(TAxis::Left), 150);

  Wheel(at, -240);  // two notches back
  Redraw();
  EXPECT_NEAR(chart_.ShownMaximum(TAxis::Bottom) - chart_.ShownMinimum(TAxis::Bottom), 0.8 / 0.64, 1e-9);
  EXPECT_NEAR(TimeAt(at), time, 1e-7);

  const double span = chart_.ShownMaximum(TAxis::Bottom) - chart_.ShownMinimum(TAxis::Bottom);
  Wheel(at, 120, Qt::ControlModifier);
  Redraw();
  EXPECT_NEAR(chart_.ShownMaximum(TAxis::Left) - chart_.ShownMinimum(TAxis::Left), 150 * 0.8, 1e-9);
  EXPECT_NEAR(ValueAt(at), value, 1e-6);
  EXPECT_NEAR(chart_.ShownMaximum(TAxis::Bottom) - chart_.ShownMinimum(TAxis::Bottom), span, 1e-12);
}

TEST_F(ChartMouse, WheelStopsAtOneSecondAndKeepsTheTimeUnderTheMouse) {
  const QPoint at = At(0.7, 0.5);
  const double time = TimeAt(at);
  for (int i = 0; i < 60; ++i) Wheel(at, 120);  // 0.8^60 of a day would be 0.13 s
  Redraw();
  EXPECT_NEAR(chart_.ShownMaximum(TAxis::Bottom) - chart_.ShownMinimum(TAxis::Bottom), 1.0 / 86400, 1e-10);
  EXPECT_NEAR(TimeAt(at), time, 1e-9);
}

TEST_F(ChartMouse, TheProgramSettingAnAxisEndsTheViewOfThatAxisOnly) {
  Drag(Qt::LeftButton, At(0.2, 0.2), At(0.6, 0.6));
  ASSERT_TRUE(chart_.Zoomed(TAxis::Bottom) && chart_.Zoomed(TAxis::Left));
  chart_.SetAxisRange(TAxis::Bottom, kDay, kDay + 2);  // a row of measuring moves the time window
  EXPECT_FALSE(chart_.Zoomed(TAxis::Bottom));
  EXPECT_EQ(chart_.ShownMaximum(TAxis::Bottom), kDay + 2);
  EXPECT_TRUE(chart_.Zoomed(TAxis::Left));
  chart_.SetAxisAutomatic(TAxis::Left, false);  // already manual: still a setting of the axis
  EXPECT_FALSE(chart_.Zoomed(TAxis::Left));

  Drag(Qt::LeftButton, At(0.2, 0.2), At(0.6, 0.6));
  EXPECT_NE(chart_.SetAxisMinimum(TAxis::Left, 1000), QString()) << "refused";
  EXPECT_TRUE(chart_.Zoomed(TAxis::Left)) << "a refused limit sets nothing";
  chart_.ClearLines();  // a log is opened
  EXPECT_FALSE(chart_.Zoomed(TAxis::Bottom));
  EXPECT_FALSE(chart_.Zoomed(TAxis::Left));
}

// The cursor names the time under the mouse and each shown line's value nearest in time.
TEST_F(ChartMouse, ReadOutShowsTheTimeAndEachShownLinesNearestValueInItsColour) {
  chart_.SetLineColour(2, Rgb(0, 0, 255));
  const QPoint at = At(0.4321, 0.5);
  const double time = TimeAt(at);
  MoveTo(at);
  const TReadout& readout = chart_.Readout();
  ASSERT_TRUE(readout.CursorShown());
  EXPECT_EQ(readout.CursorX(), at.x());
  ASSERT_EQ(readout.Lines().size(), 3u) << "the time, then lines 1 and 2; line 3 is hidden";
  // The date and the time to the second (0.4321 of the day is about 10:22).
  const QDateTime shown =
      QDateTime::fromString(readout.Lines()[0].Text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ASSERT_TRUE(shown.isValid()) << readout.Lines()[0].Text.toStdString();
  EXPECT_LE(std::abs(shown.msecsTo(FromDateTime(time))), 1000);
  EXPECT_EQ(shown.date(), QDate(2024, 1, 1));
  EXPECT_EQ(shown.time().hour(), 10);
  // Nearest by a search of every point: line 1 every minute, line 2 every ten minutes.
  const int minute = int(std::lround((time - kDay) / kOneMinute));
  const int tenth = int(std::lround((time - kDay) / (10 * kOneMinute))) * 10;
  EXPECT_EQ(readout.Lines()[1].Text, QString("Kiln: %1").arg(QLocale().toString(minute / 10.0, 'f', 1)));
  EXPECT_EQ(readout.Lines()[2].Text, QString("Flue: %1").arg(QLocale().toString(150 - tenth / 10.0, 'f', 1)));
  EXPECT_EQ(readout.Lines()[2].Colour, QColor(0, 0, 255));
  EXPECT_TRUE(readout.isVisible());
  EXPECT_TRUE(readout.geometry().contains(readout.BoxRect()));

  // It moves nothing else.
  EXPECT_FALSE(chart_.Zoomed(TAxis::Bottom));
  EXPECT_EQ(chart_.ShownMinimum(TAxis::Bottom), kDay);

  MoveTo(Area().bottomRight() + QPoint(5, 5));  // off the plot area: gone
  EXPECT_FALSE(readout.CursorShown());
  MoveTo(at);
  ASSERT_TRUE(readout.CursorShown());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Plot(), &leave);
  EXPECT_FALSE(readout.CursorShown());
  EXPECT_FALSE(readout.isVisible());
}

TEST_F(ChartMouse, ReadOutBoxStaysInsideThePlotAreaAtTheRightEdge) {
  MoveTo(At(0.99, 0.5));
  const QRect box = chart_.Readout().BoxRect();
  EXPECT_LE(box.right(), Area().right());
  EXPECT_LT(box.right(), At(0.99, 0.5).x());
}

QImage RenderOf(TChart& chart) {
  QImage image(641, 369, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  chart.Render(painter, image.rect());
  return image;
}

// What is printed is the view being shown, without the read-out.
TEST_F(ChartMouse, PrintingDrawsTheShownViewAndNeverTheReadOut) {
  Drag(Qt::LeftButton, At(0.25, 0.1), At(0.5, 0.9));
  MoveTo(At(0.5, 0.5));
  ASSERT_TRUE(chart_.Readout().CursorShown());
  const QImage zoomed = RenderOf(chart_);

  // The same lines with the program's limits at the zoomed view.
  TChart same;
  for (int line : {1, 2}) {
    same.SetLineVisible(line, true);
    for (int i = 0; i < chart_.PointCount(line); ++i)
      same.AddPoint(line, chart_.Point(line, i).x(), chart_.Point(line, i).y());
    same.SetLineTitle(line, chart_.LineTitle(line));
  }
  same.SetAxisRange(TAxis::Bottom, chart_.ShownMinimum(TAxis::Bottom), chart_.ShownMaximum(TAxis::Bottom));
  same.SetAxisRange(TAxis::Left, chart_.ShownMinimum(TAxis::Left), chart_.ShownMaximum(TAxis::Left));
  EXPECT_EQ(zoomed, RenderOf(same));
}

struct TNearestCase {
  const char* Name;
  std::vector<double> Xs;
  double At;
  std::optional<std::size_t> Expected;
};

class NearestInTimeCases : public ::testing::TestWithParam<TNearestCase> {};

TEST_P(NearestInTimeCases, FindsThePointNearestInTime) {
  TPointStore points;
  for (double x : GetParam().Xs) points.Add(x, 0);
  EXPECT_EQ(NearestInTime(points, GetParam().At), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NearestInTimeCases,
                         ::testing::Values(TNearestCase{"Empty", {}, 5, std::nullopt},
                                           TNearestCase{"BeforeTheFirst", {10, 20}, 3, 0},
                                           TNearestCase{"AfterTheLast", {10, 20}, 99, 1},
                                           TNearestCase{"NearerTheLater", {10, 20}, 16, 1},
                                           TNearestCase{"NearerTheEarlier", {10, 20}, 14, 0},
                                           TNearestCase{"HalfwayTakesTheEarlier", {10, 20}, 15, 0},
                                           TNearestCase{"OnAPoint", {10, 20, 30}, 20, 1},
                                           TNearestCase{
                                               "EqualTimesGiveTheFirstOfThem", {10, 20, 20, 20}, 19, 1}),
                         [](const auto& info) { return info.param.Name; });

// Across many blocks of the store, against a search of every point.
TEST(NearestInTime, AgreesWithASearchOfEveryPoint) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> gap(0, 2);
  TPointStore points;
  std::vector<double> xs;
  double x = 0;
  for (int i = 0; i < 50000; ++i) {
    x += i % 7 == 0 ? 0 : gap(random);
    xs.push_back(x);
    points.Add(x, 0);
  }
  std::uniform_real_distribution<double> where(-5, x + 5);
  for (int probe = 0; probe < 2000; ++probe) {
    const double at = where(random);
    std::size_t best = 0;
    for (std::size_t i = 1; i < xs.size(); ++i)
      if (std::abs(xs[i] - at) < std::abs(xs[best] - at)) best = i;
    const std::optional<std::size_t> found = NearestInTime(points, at);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::abs(xs[*found] - at), std::abs(xs[best] - at)) << "at " << at;
  }
}

}  // namespace
