/*
 * Tests TChart's model and drawing: points kept per line in time order, automatic and manual axis
 * limits and their refusals, the tick steps and labels of the time and temperature axes, the
 * start, stop and temperature marker lines, batched redraws, and the legend with landscape
 * printing. Most tests render the chart into an offscreen QImage through Render and judge the
 * pixels against the palette's window colour, or read QCustomPlot's axes after a replot. Printing
 * tests write a PDF into a temporary directory and count its pages, text runs and line segments.
 * The parameterised suites go through ranges, time spans and temperature spans one case at a time,
 * and each case is named through PrintTo or a name lambda.
 */
#include "ui/chart/chart.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "frame/date_time.h"
#include "ui/chart/axis_tickers.h"

namespace {

// These are the exact refusal texts that SetAxisMinimum and SetAxisMaximum return; an accepted
// limit returns an empty string instead (see the equal-limits steps below).
const QString kMinRefused = QStringLiteral("Axis Minimum Value must be <= Maximum");
const QString kMaxRefused = QStringLiteral("Axis Maximum Value must be >= Minimum");
// One minute as a fraction of a day, in the day units that the chart's x values use; a single
// point gets this much padding on the automatic time axis.
constexpr double kMinute = 1.0 / 1440;

// Each call starts from a fresh white image, so anything Render leaves unpainted stays white. The
// default size is the size the chart starts at, as StartsAsTheMainWindowNeedsIt checks.
QImage RenderImage(TChart& chart, QSize size = QSize(641, 369)) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  chart.Render(painter, image.rect());
  return image;
}

// Pixels in the columns [x0, x1] painted with `colour` over the window face colour, fully or (an
// antialiased edge shares a pixel) at least by a third.
int CountColour(const QImage& image, QRgb colour, int x0 = 0, int x1 = -1) {
  // The plot area has no fill of its own, so a line's pixels are a blend of its colour and the
  // default window face colour, not of white.
  const QColor face = QPalette().color(QPalette::Window);
  // The target colour, written as an offset from the face colour, so that the face itself is the
  // origin.
  const double c[3] = {double(qRed(colour)) - face.red(), double(qGreen(colour)) - face.green(),
                       double(qBlue(colour)) - face.blue()};
  // The squared length of c, used to divide when projecting each pixel's offset onto c.
  const double norm = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  // A negative x1, the default -1, means the columns run through the last one.
  if (x1 < 0) x1 = image.width() - 1;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = std::max(0, x0); x <= std::min(x1, image.width() - 1); ++x) {
      const QRgb p = image.pixel(x, y);
      const double d[3] = {double(qRed(p)) - face.red(), double(qGreen(p)) - face.green(),
                           double(qBlue(p)) - face.blue()};
      // The projection of the pixel onto the colour. A pixel fully in the colour gives 1, the bare
      // face gives 0, and an antialiased pixel half covered by the line gives about 0.5.
      const double share = (d[0] * c[0] + d[1] * c[1] + d[2] * c[2]) / norm;  // how much of the colour
      double off = 0;                                                         // and how far from it
      // The largest per-channel distance from the pure blend share*c. It turns away a pixel of
      // another hue whose projection alone would pass.
      for (int i = 0; i < 3; ++i) off = std::max(off, std::abs(d[i] - share * c[i]));
      // The pixel counts only if at least a third of it is the colour and no channel strays 40 or
      // more from that blend.
      if (share > 0.33 && off < 40) ++n;
    }
  return n;
}

TEST(Chart, StartsAsTheMainWindowNeedsIt) {
  TChart chart;
  EXPECT_EQ(chart.size(), QSize(641, 369));
  EXPECT_EQ(chart.TitleLines(), QStringList{QStringLiteral("Temperature graph")});
  EXPECT_EQ(chart.AxisTitle(TAxis::Bottom), QStringLiteral("Time"));
  EXPECT_EQ(chart.AxisTitle(TAxis::Left), QStringLiteral("Temperature [C]"));
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(chart.LineTitle(k), QString::fromUtf8("Kanał %1").arg(k));
    EXPECT_FALSE(chart.LineVisible(k));
    EXPECT_EQ(chart.PointCount(k), 0);
  }
  // All three marker shapes start hidden.
  for (int s : {kStartShape, kTemperatureShape, kStopShape}) EXPECT_FALSE(chart.ShapeVisible(s));
  EXPECT_EQ(chart.ShapeText(kStartShape), QStringList{QStringLiteral("Start")});
  EXPECT_EQ(chart.ShapeText(kStopShape), (QStringList{QString(), QString(), QStringLiteral("Stop")}));
  EXPECT_TRUE(chart.AxisAutomatic(TAxis::Bottom));
  EXPECT_TRUE(chart.AxisAutomatic(TAxis::Left));
  EXPECT_FALSE(chart.LegendVisible());
  EXPECT_FALSE(chart.Plot()->legend->visible());
  // No fill of its own: the plot area is transparent over the window face colour.
  EXPECT_EQ(chart.Plot()->axisRect()->backgroundBrush().style(), Qt::NoBrush);
  const QImage image = RenderImage(chart);
  // If the window colour were white, the centre check below would pass on the image's white fill
  // alone.
  ASSERT_NE(chart.palette().color(QPalette::Window), QColor(Qt::white));
  // The centre pixel takes the window colour, which shows that the transparent plot area is drawn
  // over the widget's face.
  EXPECT_EQ(QColor(image.pixel(chart.Plot()->axisRect()->rect().center())),
            chart.palette().color(QPalette::Window));
}

TEST(Chart, DrawsLinesThenStartStopAndTemperatureMarkersOnTop) {
  TChart chart;
  // L: a channel line; R, B: a red or black marker line; s, p, t: the text "Start", "Stop", other.
  QString order;
  // The children of the "main" layer come in their drawing order, so later entries in the string
  // are drawn on top of earlier ones.
  for (QCPLayerable* l : chart.Plot()->layer(QStringLiteral("main"))->children()) {
    if (qobject_cast<QCPAbstractPlottable*>(l)) order += 'L';
    // The two marker kinds are told apart only by the pen colour, red or otherwise.
    if (auto* line = qobject_cast<QCPItemLine*>(l)) order += line->pen().color() == Qt::red ? 'R' : 'B';
    if (auto* text = qobject_cast<QCPItemText*>(l))
      order += text->text() == "Start" ? 's' : text->text().endsWith("Stop") ? 'p' : 't';
  }
  // Nine plottables, one per line, come first. Then a red line with "Start", a red line with text
  // ending "Stop", and a black line with other text, so every marker sits above all the lines.
  EXPECT_EQ(order, QStringLiteral("LLLLLLLLLRsRpBt"));
}

TEST(Chart, AddsPointsInTheProgramsOrderAndKeepsThemAll) {
  TChart chart;
  chart.AddPoint(3, 2.0, 20);
  chart.AddPoint(3, 4.0, 40);
  chart.AddPoint(3, 3.0, 30);  // earlier than the last: goes between
  chart.AddPoint(3, 3.0, 31);  // equal x goes after its equals
  chart.AddPoint(3, 4.0, 41);
  chart.AddPoint(3, 3.0, 32);                                      // earlier again, after both 3.0 points
  chart.AddPoint(3, std::numeric_limits<double>::quiet_NaN(), 1);  // cannot be placed: not added
  chart.AddPoint(0, 1, 1);                                         // no such line
  chart.AddPoint(10, 1, 1);
  // The points are sorted by x, and points with equal x keep the order they arrived in.
  const QList<QPointF> expected{{2, 20}, {3, 30}, {3, 31}, {3, 32}, {4, 40}, {4, 41}};
  ASSERT_EQ(chart.PointCount(3), expected.size());
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(chart.Point(3, i), expected[i]) << i;
  // Lines the test never touched stay empty.
  for (int k : {1, 2, 4, 9}) EXPECT_EQ(chart.PointCount(k), 0);
}

TEST(Chart, HiddenLineKeepsReceivingPointsAndShowsItsWholeHistoryInItsColour) {
  TChart chart;
  chart.SetAxisRange(TAxis::Bottom, 0, 10);
  chart.SetAxisRange(TAxis::Left, 0, 100);
  chart.SetLineColour(4, Rgb(0, 0, 255));
  // This adds 1001 points across days 0 to 10 at 50 degrees while the line is hidden.
  for (int i = 0; i <= 1000; ++i) chart.AddPoint(4, i / 100.0, 50);
  EXPECT_EQ(chart.PointCount(4), 1001);
  // A hidden line leaves no pixel of its colour in the drawing.
  EXPECT_EQ(CountColour(RenderImage(chart), qRgb(0, 0, 255)), 0);

  chart.SetLineVisible(4, true);
  chart.SetLineColour(4, Rgb(0, 128, 0));  // recolours every existing point
  const QImage image = RenderImage(chart);
  const QCPAxis* x = chart.Plot()->xAxis;
  // These are the pixel columns at days 0.5 and 9.5, near both ends, so the check covers the whole
  // history and not only the latest points.
  const int left = int(x->coordToPixel(KeyOfDays(0.5))), right = int(x->coordToPixel(KeyOfDays(9.5)));
  // The window is two columns either side of each column, because the pixel was truncated from a
  // fractional coordinate.
  EXPECT_GT(CountColour(image, qRgb(0, 128, 0), left - 2, left + 2), 0);
  EXPECT_GT(CountColour(image, qRgb(0, 128, 0), right - 2, right + 2), 0);
  // No pixel of the old blue is left anywhere, so the recolouring reached every point.
  EXPECT_EQ(CountColour(image, qRgb(0, 0, 255)), 0);
  EXPECT_EQ(chart.LineColour(4), Rgb(0, 128, 0));
}

TEST(Chart, ClearEmptiesAllNineLines) {
  TChart chart;
  // Line k gets the single point (k, k).
  for (int k = 1; k <= 9; ++k) chart.AddPoint(k, k, k);
  chart.ClearLines();
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(chart.PointCount(k), 0);
}

// ---- automatic ranges

struct TRangeCase {
  const char* Name;
  std::vector<int> Shown;     // lines shown
  std::vector<int> Shapes;    // shapes shown
  // Each pair is {minimum, maximum}.
  double Left[2], Bottom[2];  // expected limits
};

// gtest prints the case name in failure messages through this, instead of dumping the struct's
// bytes.
void PrintTo(const TRangeCase& c, std::ostream* os) { *os << c.Name; }

class AutomaticRange : public ::testing::TestWithParam<TRangeCase> {};

// Line 1: x 10..12, y 20..30; line 2: x 11..15, y 100..200; line 3 shown but empty.
// Series10: x 13, y -5..500 (its X1 = X0); Series11: x 9..14 at y 56.
TEST_P(AutomaticRange, CountsShownSeriesWithPoints) {
  TChart chart;
  chart.AddPoint(1, 10, 20);
  chart.AddPoint(1, 12, 30);
  chart.AddPoint(2, 11, 200);
  chart.AddPoint(2, 15, 100);
  // The start shape is a vertical segment at x 13, from y -5 to 500.
  chart.SetShapeX0(kStartShape, 13);
  chart.SetShapeX1(kStartShape, 13);
  chart.SetShapeY0(kStartShape, -5);
  chart.SetShapeY1(kStartShape, 500);
  // The temperature shape is a horizontal segment at y 56, from x 9 to 14.
  chart.SetShapeX0(kTemperatureShape, 9);
  chart.SetShapeX1(kTemperatureShape, 14);
  chart.SetShapeY0(kTemperatureShape, 56);
  chart.SetShapeY1(kTemperatureShape, 56);
  for (int k : GetParam().Shown) chart.SetLineVisible(k, true);
  for (int s : GetParam().Shapes) chart.SetShapeVisible(s, true);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), GetParam().Left[0]);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), GetParam().Left[1]);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Bottom), GetParam().Bottom[0]);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), GetParam().Bottom[1]);
}

// In "OnlyAShapeShown" the single value 56 widens by one each way to 55..57, as a single point's
// 25 becomes 24..26 in AutomaticRangeOfEqualValuesAndOfNothing. With nothing shown at all, every
// line that has points counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticRange,
    ::testing::Values(TRangeCase{"OnlyShownLinesCount", {1}, {}, {20, 30}, {10, 12}},
                      TRangeCase{"BothShown", {1, 2}, {}, {20, 200}, {10, 15}},
                      TRangeCase{"NothingShownAllLinesWithPointsCount", {}, {}, {20, 200}, {10, 15}},
                      TRangeCase{"ShownEmptyLineAddsNothing", {1, 3}, {}, {20, 30}, {10, 12}},
                      TRangeCase{"ShownStartLineCountsItsCorners", {1}, {kStartShape}, {-5, 500}, {10, 13}},
                      TRangeCase{"ShownTemperatureLineCounts", {1}, {kTemperatureShape}, {20, 56}, {9, 14}},
                      // A shown shape is a shown series: the hidden lines no longer count.
                      TRangeCase{"OnlyAShapeShown", {}, {kTemperatureShape}, {56 - 1, 56 + 1}, {9, 14}}),
    [](const auto& info) { return info.param.Name; });

// Each AddPoint updates the automatic limits at once; there is no wait for a redraw.
TEST(Chart, AutomaticRangeFollowsEveryAddedPointAtOnce) {
  TChart chart;
  chart.SetLineVisible(5, true);
  chart.AddPoint(5, 45000.5, 21);
  chart.AddPoint(5, 45000.6, 23);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 23);
  chart.AddPoint(5, 45000.7, 80);
  chart.AddPoint(5, 45000.4, -3);  // an earlier point widens both axes too
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), -3);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 80);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Bottom), 45000.4);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 45000.7);
  // And the redraw uses what the read gave.
  chart.Plot()->replot();
  // The x axis works in keys rather than days, so the tolerance is in key units.
  EXPECT_NEAR(chart.Plot()->xAxis->range().upper, KeyOfDays(45000.7), 1e-3);
}

TEST(Chart, AutomaticRangeOfEqualValuesAndOfNothing) {
  TChart chart;
  // Before any point exists, the limits are some default with the minimum below the maximum.
  const double start[2] = {chart.AxisMinimum(TAxis::Left), chart.AxisMaximum(TAxis::Left)};
  EXPECT_LT(start[0], start[1]);
  chart.AddPoint(1, 45000, 25);
  // A single point widens the temperature axis by 1 each way and the time axis by one minute each
  // way.
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 24);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 26);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Bottom), 45000 - kMinute);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 45000 + kMinute);
  chart.AddPoint(1, 45001, 30);
  // Two distinct points give their exact range with no padding.
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 25);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 30);
  chart.ClearLines();  // nothing counts: the limits stay where they were
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 25);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 30);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 45001);
}

// ---- manual limits

TEST(Chart, RefusesAMinimumAboveTheMaximumAndAMaximumBelowTheMinimum) {
  TChart chart;
  chart.SetAxisRange(TAxis::Bottom, 100, 200);
  // 201 is above the maximum 200, so it is refused and the limits are unchanged.
  EXPECT_EQ(chart.SetAxisMinimum(TAxis::Bottom, 201), kMinRefused);
  EXPECT_EQ(chart.SetAxisMaximum(TAxis::Bottom, 99), kMaxRefused);
  // NaN is refused as a minimum, and infinity is refused as a maximum.
  EXPECT_EQ(chart.SetAxisMinimum(TAxis::Bottom, std::numeric_limits<double>::quiet_NaN()), kMinRefused);
  EXPECT_EQ(chart.SetAxisMaximum(TAxis::Bottom, std::numeric_limits<double>::infinity()), kMaxRefused);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Bottom), 100);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 200);
  // Equal limits are allowed; the order of two single steps decides what is accepted.
  EXPECT_EQ(chart.SetAxisMinimum(TAxis::Bottom, 200), QString());
  // Raising the maximum to 300 first is what lets the minimum 250 pass. Had 250 come first, it
  // would have been compared with the maximum 200 and refused.
  EXPECT_EQ(chart.SetAxisMaximum(TAxis::Bottom, 300), QString());
  EXPECT_EQ(chart.SetAxisMinimum(TAxis::Bottom, 250), QString());
  EXPECT_EQ(chart.AxisMinimum(TAxis::Bottom), 250);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 300);
  EXPECT_EQ(chart.SetAxisMaximum(TAxis::Bottom, 250), QString());
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 250);
  chart.Plot()->replot();  // a zero-width range still draws
  // After a replot, QCustomPlot's range has a positive size even though both limits are 250.
  EXPECT_GT(chart.Plot()->xAxis->range().size(), 0);
}

TEST(Chart, RefusalComparesWithTheAutomaticLimitsInForce) {
  TChart chart;
  chart.AddPoint(1, 10, 20);
  chart.AddPoint(1, 11, 30);
  // The points give automatic limits 20..30. A minimum of 31 is above that maximum, so it is
  // refused and the axis stays automatic.
  EXPECT_EQ(chart.SetAxisMinimum(TAxis::Left, 31), kMinRefused);
  EXPECT_TRUE(chart.AxisAutomatic(TAxis::Left));
  EXPECT_EQ(chart.SetAxisMinimum(TAxis::Left, 25), QString());  // a set limit leaves automatic mode
  EXPECT_FALSE(chart.AxisAutomatic(TAxis::Left));
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 25);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 30);
}

TEST(Chart, RangeAsOneStepKeepsMinimumNotAboveMaximum) {
  TChart chart;
  chart.SetAxisRange(TAxis::Left, 0, 10);
  chart.SetAxisRange(TAxis::Left, 50, 1000);  // wholly above the old range: accepted at once
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 50);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 1000);
  // When the arguments come reversed, the smaller one becomes the minimum.
  chart.SetAxisRange(TAxis::Left, 80, 40);  // reversed: the range between the two
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 40);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 80);
  // A NaN end leaves the range as it was, so the minimum stays at 40.
  chart.SetAxisRange(TAxis::Left, std::numeric_limits<double>::quiet_NaN(), 5);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 40);
}

TEST(Chart, LeavingAutomaticModeKeepsTheComputedLimits) {
  TChart chart;
  chart.AddPoint(2, 45000.25, 18);
  chart.AddPoint(2, 45000.5, 22);
  // The time axis is frozen at the computed 45000.25..45000.5. The later point at 45001 moves only
  // the axis that is still automatic.
  chart.SetAxisAutomatic(TAxis::Bottom, false);
  chart.AddPoint(2, 45001, 40);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Bottom), 45000.25);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 45000.5);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 40);  // still automatic
  // Going back to automatic recomputes from every point, including the one added while the axis
  // was manual.
  chart.SetAxisAutomatic(TAxis::Bottom, true);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 45001);
}

// ---- axes as drawn

TEST(Chart, LeftAxisLeavesTwoPercentAboveTheMaximumAndBelowTheMinimum) {
  TChart chart;
  chart.SetAxisRange(TAxis::Left, 20, 68);
  chart.Plot()->replot();
  const QCPAxis* y = chart.Plot()->yAxis;
  // These are the pixel rows of the drawn range's top and bottom ends.
  const double top = y->coordToPixel(y->range().upper), bottom = y->coordToPixel(y->range().lower);
  // The drawn axis must be at least 200 pixels tall.
  ASSERT_GT(bottom - top, 200);
  // Solving the two fractions gives a drawn range of 19..69: 68 sits 1/50 = 0.02 of the height
  // below the top, and 20 sits 49/50 = 0.98.
  EXPECT_NEAR((y->coordToPixel(68) - top) / (bottom - top), 0.02, 1e-9);
  EXPECT_NEAR((y->coordToPixel(20) - top) / (bottom - top), 0.98, 1e-9);
}

TEST(Chart, BottomAxisLabelsTheLocalClockTimeUpwards) {
  TChart chart;
  // ToDateTime turns a local QDateTime into the chart's day value.
  const double start = ToDateTime(QDateTime(QDate(2024, 7, 1), QTime(14, 0)));
  chart.SetAxisRange(TAxis::Bottom, start, start + 60 * kMinute);
  chart.Plot()->replot();
  const QVector<QString> labels = chart.Plot()->xAxis->tickVectorLabels();
  EXPECT_TRUE(labels.contains(QStringLiteral("14:30"))) << labels.join(' ').toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("15:00"))) << labels.join(' ').toStdString();
  for (const QString& l : labels)
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d$").match(l).hasMatch()) << l.toStdString();
  // A rotation of -90 writes the time labels upwards.
  EXPECT_EQ(chart.Plot()->xAxis->tickLabelRotation(), -90);
}

TEST(Chart, LabelStepsAreAtLeastOneMinuteAndATenthOfADegree) {
  TChart chart;
  // The view is two minutes wide, around 45000 plus one hour.
  chart.SetAxisRange(TAxis::Bottom, 45000 + 59.0 / 1440, 45000 + 61.0 / 1440);  // two minutes
  chart.SetAxisRange(TAxis::Left, 20, 20.04);
  chart.Plot()->replot();
  const QVector<double> times = chart.Plot()->xAxis->tickVector();
  const QVector<double> temps = chart.Plot()->yAxis->tickVector();
  ASSERT_GE(times.size(), 2);
  ASSERT_GE(temps.size(), 1);
  // A difference of 60 keys is one minute, as the whole-minute check in TimeLabels also relies on.
  for (int i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 60.0);
  // The 1e-9 allows for floating rounding of a step of one tenth.
  for (int i = 1; i < temps.size(); ++i) EXPECT_GE(temps[i] - temps[i - 1], 0.1 - 1e-9);
}

// A view of the time axis: from `Start` for `Span` days.
struct TTimeCase {
  const char* Name;
  QDateTime Start;
  double Span;
};

void PrintTo(const TTimeCase& c, std::ostream* os) { *os << c.Name; }

class TimeLabels : public ::testing::TestWithParam<TTimeCase> {};

// Every tick sits on a whole minute of the local clock and its label names that minute, no two
// labels within a day's view read the same, the step is a whole number of minutes, hours or days
// and every tick a whole multiple of it, and the labels, written upwards, do not overlap.
TEST_P(TimeLabels, NameTheirTickTrulyAndNeverTwice) {
  TChart chart;
  // The start and end are in days; the ticks are compared with them after DaysOfKey.
  const double start = ToDateTime(GetParam().Start), end = start + GetParam().Span;
  chart.SetAxisRange(TAxis::Bottom, start, end);
  chart.Plot()->replot();
  const QCPAxis* axis = chart.Plot()->xAxis;
  const QVector<double> ticks = axis->tickVector();
  const QVector<QString> labels = axis->tickVectorLabels();
  const std::string all = QStringList(labels.begin(), labels.end()).join(' ').toStdString();
  ASSERT_EQ(ticks.size(), labels.size());
  // A span of three minutes or more must carry at least two ticks, and a shorter one at least one.
  // No span may carry more than 12.
  ASSERT_GE(ticks.size(), GetParam().Span >= 3 * kMinute ? 2 : 1) << all;
  EXPECT_LE(ticks.size(), 12) << all;

  for (int i = 0; i < ticks.size(); ++i) {
    const double days = DaysOfKey(ticks[i]);
    // The 1e-9 slack lets a tick sit exactly on either end of the view.
    EXPECT_GE(days, start - 1e-9) << all;
    EXPECT_LE(days, end + 1e-9) << all;
    // A tick key that is an exact multiple of 60 lies on a whole minute.
    EXPECT_EQ(std::fmod(ticks[i], 60.0), 0.0) << "tick " << i << " is off a whole minute: " << all;
    // SplitDateTime gives the local date and time of a day value. Zero seconds and milliseconds
    // confirm the tick lies on a whole minute of the local clock.
    const TDateAndTime at = SplitDateTime(days);
    EXPECT_EQ(at.Time.second(), 0) << all;
    EXPECT_EQ(at.Time.msec(), 0) << all;
    EXPECT_EQ(labels[i].toStdString(), at.Time.toString(QStringLiteral("hh:mm")).toStdString()) << all;
  }
  // Over a day or more, ticks a whole day apart name the same time of day: "hh:mm" has no date.
  if (GetParam().Span < 1) {
    for (int i = 0; i < labels.size(); ++i)
      for (int j = i + 1; j < labels.size(); ++j)
        EXPECT_NE(labels[i].toStdString(), labels[j].toStdString()) << all;
  }

  // The step checks need at least two ticks.
  if (ticks.size() < 2) return;
  const double step = ticks[1] - ticks[0];
  // The allowed steps, in minutes, run from 1 up to 720 (twelve hours); anything longer must be a
  // whole number of days.
  const std::vector<double> allowed = {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 720};
  const bool minutesOrHours = std::find(allowed.begin(), allowed.end(), step / 60) != allowed.end();
  const bool days = step >= 86400 && std::fmod(step, 86400) == 0;
  EXPECT_TRUE(minutesOrHours || days) << "step " << step << " s: " << all;
  // The labels are written upwards, so each one takes the font's height along the axis.
  // Neighbouring ticks must be further apart than that in pixels.
  const double labelRoom = QFontMetrics(axis->tickLabelFont()).height();
  for (int i = 1; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i] - ticks[i - 1], step) << all;
    // Every tick key is a multiple of the step. With a 15-minute step of 900 keys, for example,
    // every tick key divides by 900.
    EXPECT_EQ(std::fmod(ticks[i], step), 0.0) << all;
    EXPECT_GT(axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1]), labelRoom) << all;
  }
}

// Gives a local date and time on the given day of March 2024.
QDateTime At(int day, int h, int m, int s = 0, int ms = 0) {
  return QDateTime(QDate(2024, 3, day), QTime(h, m, s, ms));
}

// The spans run from 86.4 seconds to 35 days. Several start off a whole minute, so the first tick
// has to be rounded up into the view.
INSTANTIATE_TEST_SUITE_P(
    Ranges, TimeLabels,
    ::testing::Values(TTimeCase{"FirstWindowOfARun", At(5, 2, 34, 17, 400), 0.001},  // 86.4 s
                      TTimeCase{"FirstWidening", At(5, 2, 34, 17, 400), 0.0036},     // 5.2 minutes
                      TTimeCase{"TenMinutes", At(5, 2, 34, 17), 10 * kMinute},
                      TTimeCase{"AnHourFromTheFullHour", At(5, 14, 0), 60 * kMinute},
                      TTimeCase{"FloatingWindowOverMidnight", At(5, 23, 10, 5), 100 * kMinute},
                      TTimeCase{"SevenHours", At(5, 8, 47, 31), 7.0 / 24},
                      TTimeCase{"AlmostADay", At(5, 6, 13), 1 - kMinute},
                      TTimeCase{"ADayFromMidnight", At(5, 0, 0), 1},
                      TTimeCase{"TwoAndAHalfDays", At(5, 17, 29, 44), 2.5},
                      TTimeCase{"ThirtyFiveDays", At(2, 9, 3, 12), 35}),
    [](const auto& info) { return info.param.Name; });

// A view of the temperature axis from Lo to Hi (the axis adds 2 % either side).
struct TTemperatureCase {
  const char* Name;
  double Lo;
  double Hi;
};

void PrintTo(const TTemperatureCase& c, std::ostream* os) { *os << c.Name; }

class TemperatureLabels : public ::testing::TestWithParam<TTemperatureCase> {};

// All labels of the axis have the same number of decimals, as many as the step needs and no
// more, and each reads as its tick.
TEST_P(TemperatureLabels, ShowOneNumberOfDecimalsFromTheStep) {
  TChart chart;
  // The axis draws this range padded by 2 % either side, so the ticks may go a little past Lo and
  // Hi.
  chart.SetAxisRange(TAxis::Left, GetParam().Lo, GetParam().Hi);
  chart.Plot()->replot();
  const QCPAxis* axis = chart.Plot()->yAxis;
  const QVector<double> ticks = axis->tickVector();
  const QVector<QString> labels = axis->tickVectorLabels();
  const std::string all = QStringList(labels.begin(), labels.end()).join(' ').toStdString();
  ASSERT_EQ(ticks.size(), labels.size());
  ASSERT_GE(ticks.size(), 2) << all;
  const QLocale locale = chart.Plot()->locale();
  // The decimal separator is taken from the plot's locale, so the count of decimals is right in
  // locales that write a comma.
  const QChar point = locale.decimalPoint().at(0);
  // The number of decimals is counted from the first label; every other label must match it.
  const qsizetype decimals = labels[0].contains(point) ? labels[0].size() - labels[0].indexOf(point) - 1 : 0;
  bool lastDigitUsed = false;
  for (int i = 0; i < labels.size(); ++i) {
    const QString& l = labels[i];
    const qsizetype d = l.contains(point) ? l.size() - l.indexOf(point) - 1 : 0;
    EXPECT_EQ(d, decimals) << all;
    // No tick at zero or above may be labelled with a minus sign, as in "-0".
    EXPECT_FALSE(l.startsWith(QLatin1Char('-')) && ticks[i] > -1e-9) << all;
    bool ok = false;
    // Each label must parse back, in the same locale, to within half of its last digit of its
    // tick.
    EXPECT_NEAR(locale.toDouble(l, &ok), ticks[i], 0.5 * std::pow(10.0, -double(decimals))) << all;
    EXPECT_TRUE(ok) << l.toStdString();
    // With one decimal and ticks 30, 32.5 and 35, the label "32.5" shows that the decimal was
    // needed. If every label ended in 0, the last decimal would be wasted.
    if (!l.endsWith(QLatin1Char('0'))) lastDigitUsed = true;
  }
  if (decimals > 0) {
    EXPECT_TRUE(lastDigitUsed) << "a decimal no label needs: " << all;
  }
  const double step = ticks[1] - ticks[0];
  // The step scaled by 10^decimals must be a whole number. A step of 0.25 shown with one decimal
  // gives 2.5 and fails.
  EXPECT_LT(
      std::abs(step * std::pow(10.0, double(decimals)) - std::round(step * std::pow(10.0, double(decimals)))),
      1e-6)
      << "too few decimals for step " << step << ": " << all;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, TemperatureLabels,
    ::testing::Values(TTemperatureCase{"HalvesOfFive", 30, 42}, TTemperatureCase{"Tens", 20, 68},
                      TTemperatureCase{"AroundZero", -5, 5}, TTemperatureCase{"WholeDegrees", 18, 23},
                      TTemperatureCase{"Tenths", 36.2, 36.9}, TTemperatureCase{"Quarters", 20, 21.2},
                      TTemperatureCase{"ThousandsDefaultManualRange", 0, 1000},
                      TTemperatureCase{"NarrowerThanTheSmallestStep", 20, 20.3}),
    [](const auto& info) { return info.param.Name; });

// ---- titles

TEST(Chart, TitleAndFirstTitleLine) {
  TChart chart;
  chart.SetTitle(QString::fromUtf8("Wykres temperatury"));
  EXPECT_EQ(chart.TitleLines(), QStringList{QString::fromUtf8("Wykres temperatury")});
  // SetFirstTitleLine replaces only the first line of the two-line title, and the second line is
  // kept.
  chart.SetTitle(QStringLiteral("Graph\nsecond line"));
  chart.SetFirstTitleLine(QStringLiteral("Measurement 2024-07-01"));
  EXPECT_EQ(chart.TitleLines(),
            (QStringList{QStringLiteral("Measurement 2024-07-01"), QStringLiteral("second line")}));
  // A new SetTitle replaces the whole title, including the first line set before it.
  chart.SetTitle(QStringLiteral("One"));
  EXPECT_EQ(chart.TitleLines(), QStringList{QStringLiteral("One")});
  chart.SetAxisTitle(TAxis::Bottom, QStringLiteral("Czas"));
  chart.SetAxisTitle(TAxis::Left, QStringLiteral("Temperatura"));
  EXPECT_EQ(chart.AxisTitle(TAxis::Bottom), QStringLiteral("Czas"));
  EXPECT_EQ(chart.AxisTitle(TAxis::Left), QStringLiteral("Temperatura"));
  // The left axis title is what QCustomPlot's y axis shows as its label.
  EXPECT_EQ(chart.Plot()->yAxis->label(), QStringLiteral("Temperatura"));
}

TEST(Chart, LineTitlesAndColours) {
  TChart chart;
  chart.SetLineTitle(7, QString::fromUtf8("Piec łódź"));
  chart.SetLineColour(7, Rgb(128, 0, 0));
  EXPECT_EQ(chart.LineTitle(7), QString::fromUtf8("Piec łódź"));
  EXPECT_EQ(chart.LineColour(7), Rgb(128, 0, 0));
}

// ---- shapes

TEST(Chart, ShapesKeepCornersTextAndVisibility) {
  TChart chart;
  chart.SetShapeX0(kStopShape, 45000.5);
  chart.SetShapeX1(kStopShape, 45000.5);
  chart.SetShapeY0(kStopShape, -10);
  chart.SetShapeY1(kStopShape, 250);
  // The four corners read back exactly as they were set, whether or not the shape is shown.
  const TShapeCorners c = chart.ShapeCorners(kStopShape);
  EXPECT_EQ(c.X0, 45000.5);
  EXPECT_EQ(c.X1, 45000.5);
  EXPECT_EQ(c.Y0, -10);
  EXPECT_EQ(c.Y1, 250);
  const QString degrees = QString::fromUtf8("56°C");
  // The text has three lines: the text, an empty line, and the text again led by 29 blanks.
  const QStringList text{degrees, QString(), QString(29, ' ') + degrees};
  chart.SetShapeText(kTemperatureShape, text);
  EXPECT_EQ(chart.ShapeText(kTemperatureShape), text);
  chart.SetShapeVisible(kStopShape, true);
  EXPECT_TRUE(chart.ShapeVisible(kStopShape));
  EXPECT_FALSE(chart.ShapeVisible(kStartShape));
  chart.SetShapeVisible(kStopShape, false);
  EXPECT_FALSE(chart.ShapeVisible(kStopShape));
}

// Where the marker lines and their texts land in a drawing.
class ShapeDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The views are days 0..10 and 0..100 degrees.
    chart_.SetAxisRange(TAxis::Bottom, 0, 10);
    chart_.SetAxisRange(TAxis::Left, 0, 100);
  }
  // The axis pointers are taken after the render, so coordToPixel uses that render's layout.
  QImage Draw() {
    QImage image = RenderImage(chart_);
    x_ = chart_.Plot()->xAxis;
    y_ = chart_.Plot()->yAxis;
    return image;
  }
  // The floor gives the pixel column or row that holds the coordinate.
  int Px(double days) const { return int(std::floor(x_->coordToPixel(KeyOfDays(days)))); }
  int Py(double t) const { return int(std::floor(y_->coordToPixel(t))); }
  // Bounding box of the dark (text) pixels in a region.
  static QRect Ink(const QImage& image, QRect region) {
    // The box starts empty and takes the union of every dark pixel, so it stays empty when the
    // region holds no ink.
    QRect box;
    for (int y = region.top(); y <= region.bottom(); ++y)
      for (int x = region.left(); x <= region.right(); ++x)
        if (qGray(image.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
    return box;
  }

  TChart chart_;
  QCPAxis* x_ = nullptr;
  QCPAxis* y_ = nullptr;
};

TEST_F(ShapeDrawing, VerticalLinesWithEqualXAreDrawnRedWithTheirTexts) {
  chart_.SetShapeX0(kStartShape, 3);
  chart_.SetShapeX1(kStartShape, 3);
  chart_.SetShapeY0(kStartShape, 10);
  chart_.SetShapeY1(kStartShape, 90);
  chart_.SetShapeX0(kStopShape, 7);
  chart_.SetShapeX1(kStopShape, 7);
  chart_.SetShapeY0(kStopShape, 10);
  chart_.SetShapeY1(kStopShape, 90);
  // With the shapes set but still hidden, no red is drawn.
  const QImage hidden = Draw();
  EXPECT_EQ(CountColour(hidden, qRgb(255, 0, 0)), 0);
  chart_.SetShapeVisible(kStartShape, true);
  chart_.SetShapeVisible(kStopShape, true);
  const QImage image = Draw();
  const int redStart = CountColour(image, qRgb(255, 0, 0), Px(3) - 1, Px(3) + 1);
  // Pixel rows grow downward, so Py(10) - Py(90) is the line's height. At least 90 % of it must be
  // red within one column either side.
  EXPECT_GT(redStart, 0.9 * (Py(10) - Py(90)));  // one pixel wide, from Y0 to Y1
  // Widening the window from ±1 to ±4 columns finds no more red, so the line occupies only those
  // three columns.
  EXPECT_EQ(CountColour(image, qRgb(255, 0, 0), Px(3) - 1, Px(3) + 1),
            CountColour(image, qRgb(255, 0, 0), Px(3) - 4, Px(3) + 4));
  EXPECT_GT(CountColour(image, qRgb(255, 0, 0), Px(7) - 1, Px(7) + 1), 0.9 * (Py(10) - Py(90)));

  // "Start" right of its line around the middle height; "Stop" left of its line, a line lower.
  const QRect start = Ink(image, QRect(Px(3) + 2, Py(90), Px(5) - Px(3), Py(10) - Py(90)));
  const QRect stop = Ink(image, QRect(Px(5), Py(90), Px(7) - Px(5) - 2, Py(10) - Py(90)));
  ASSERT_FALSE(start.isEmpty());
  ASSERT_FALSE(stop.isEmpty());
  // Each text lies within 8 pixels of its line.
  EXPECT_LE(start.left() - Px(3), 8);
  EXPECT_LE(Px(7) - stop.right(), 8);
  const double middle = (Py(10) + Py(90)) / 2.0;
  EXPECT_NEAR(start.center().y(), middle, 3);
  // "Stop" sits 6 to 20 pixels below "Start", about one text line lower.
  EXPECT_GT(stop.center().y(), start.center().y() + 6);
  EXPECT_LT(stop.center().y(), start.center().y() + 20);
}

TEST_F(ShapeDrawing, HorizontalLineWithEqualYIsDrawnBlackWithTextAboveAndBelow) {
  chart_.SetShapeX0(kTemperatureShape, 1);
  chart_.SetShapeX1(kTemperatureShape, 9);
  chart_.SetShapeY0(kTemperatureShape, 50);
  chart_.SetShapeY1(kTemperatureShape, 50);
  chart_.SetShapeText(kTemperatureShape,
                      {QStringLiteral("56"), QString(), QString(29, ' ') + QStringLiteral("56")});
  chart_.SetShapeVisible(kTemperatureShape, true);
  const QImage image = Draw();
  // A column counts if the line's row or the row below it is dark enough.
  int black = 0;
  for (int x = Px(1) + 1; x < Px(9); ++x)
    if (qGray(image.pixel(x, Py(50))) < 140 || qGray(image.pixel(x, Py(50) + 1)) < 140) ++black;
  // At least 95 % of the columns strictly between the ends must be dark.
  EXPECT_GT(black, 0.95 * (Px(9) - Px(1) - 1));
  // These are two 27-pixel bands, one ending three rows above the line and one starting three rows
  // below it.
  const QRect above = Ink(image, QRect(Px(1), Py(50) - 30, Px(9) - Px(1), 27));
  const QRect below = Ink(image, QRect(Px(1), Py(50) + 3, Px(9) - Px(1), 27));
  ASSERT_FALSE(above.isEmpty());
  ASSERT_FALSE(below.isEmpty());
  // The upper copy stands on the middle, the lower (led by 29 blanks) right of it.
  EXPECT_NEAR(above.center().x(), Px(5), 2);
  // The 29 leading blanks push the lower copy more than 20 pixels right of the middle.
  EXPECT_GT(below.center().x(), Px(5) + 20);
}

// The 1-pixel marker lines are drawn aliased: one pixel column (row) each, in pure red (black),
// wherever between two pixels their coordinate falls.
TEST_F(ShapeDrawing, MarkerLinesAreExactlyOnePixelWideInTheirPureColour) {
  // The coordinates, such as 3.37 and 43.3, need not fall on a pixel boundary.
  const struct {
    int Shape;
    double X0, X1, Y0, Y1;
  } shapes[] = {{kStartShape, 3.37, 3.37, 10, 90},
                {kStopShape, 7.61, 7.61, 10, 90},
                {kTemperatureShape, 4, 7, 43.3, 43.3}};
  for (const auto& s : shapes) {
    chart_.SetShapeX0(s.Shape, s.X0);
    chart_.SetShapeX1(s.Shape, s.X1);
    chart_.SetShapeY0(s.Shape, s.Y0);
    chart_.SetShapeY1(s.Shape, s.Y1);
  }
  chart_.SetShapeText(kTemperatureShape,
                      {QStringLiteral("43.3"), QString(), QString(29, ' ') + QStringLiteral("43.3")});
  // The drawing with the shapes hidden is the reference for which pixels the lines change.
  const QImage blank = Draw();
  for (const auto& s : shapes) chart_.SetShapeVisible(s.Shape, true);
  const QImage image = Draw();
  const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);

  // Across the line, two pixels either side: exactly one pixel changed, in the pen's colour, at
  // the same place all along the line.
  auto across = [&](int along, bool vertical, int centre, QRgb colour, int* at) {
    // This counts the pixels among the five across that differ from the blank drawing. Each
    // changed one must be exactly the pen colour, with no blend, and at records where it was.
    int changed = 0;
    for (int d = -2; d <= 2; ++d) {
      const int x = vertical ? centre + d : along, y = vertical ? along : centre + d;
      if (image.pixel(x, y) == blank.pixel(x, y)) continue;
      ++changed;
      EXPECT_EQ(image.pixel(x, y), colour) << "at " << x << ", " << y;
      *at = centre + d;
    }
    return changed;
  };
  for (double x : {3.37, 7.61}) {
    std::set<int> columns;
    // The rows stay between 85 and 15 degrees, inside the line's ends at 90 and 10, so the line
    // ends are not checked.
    for (int y = Py(85); y <= Py(15); ++y) {
      int at = -1;
      EXPECT_EQ(across(y, true, Px(x), red, &at), 1) << "row " << y << " of the line at " << x;
      columns.insert(at);
    }
    // All rows found the changed pixel in the same column.
    EXPECT_EQ(columns.size(), 1u);
  }
  std::set<int> rows;
  // The columns stay two pixels inside the horizontal line's ends at days 4 and 7.
  for (int x = Px(4) + 2; x <= Px(7) - 2; ++x) {
    int at = -1;
    EXPECT_EQ(across(x, false, Py(43.3), black, &at), 1) << "column " << x;
    rows.insert(at);
  }
  EXPECT_EQ(rows.size(), 1u);
}

// ---- redraws

TEST(Chart, ManyChangesInOneTurnMakeOneRedraw) {
  TChart chart;
  // The chart is shown and events are processed before the spy starts, so the first draw after
  // show() is not counted.
  chart.show();
  QCoreApplication::processEvents();
  // This counts every completed replot of the plot.
  QSignalSpy redraws(chart.Plot(), &QCustomPlot::afterReplot);
  chart.SetLineVisible(1, true);
  // The 5000 points come one second apart.
  for (int i = 0; i < 5000; ++i) chart.AddPoint(1, 45000 + i / 86400.0, 20 + i % 10);
  chart.SetShapeVisible(kStartShape, true);
  // All of these changes happen in one turn of the event loop and cause no immediate redraw.
  EXPECT_EQ(redraws.count(), 0);
  // The redraw comes at the latest a frame after the one of show().
  ASSERT_TRUE(redraws.wait(5000));
  EXPECT_EQ(redraws.count(), 1);
  // Waiting longer with no further change brings no second redraw.
  QTest::qWait(100);  // more turns and frames without a change: no redraw
  EXPECT_EQ(redraws.count(), 1);
}

// ---- legend and printing

// What a printed PDF page holds: its orientation and the drawing operations of its content.
struct TPdfPage {
  // This counts the page objects in the file.
  int Pages = 0;
  bool Landscape = false;
  int TextRuns = 0;  // one per text drawn (title, labels, legend entries, marker texts)
  int Segments = 0;  // straight path pieces (lines, axes, ticks)
};

// Any failure to open the file is reported, and the function then counts in an empty buffer.
TPdfPage ReadPdf(const QString& file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  const QByteArray pdf = f.readAll();
  TPdfPage page;
  // The newline after "/Type /Page" keeps "/Type /Pages" from being counted.
  page.Pages = int(pdf.count("/Type /Page\n"));
  const QRegularExpressionMatch box =
      QRegularExpression(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])").match(QString::fromLatin1(pdf));
  // The page is landscape when the first MediaBox is wider than it is tall.
  page.Landscape = box.hasMatch() && box.captured(1).toDouble() > box.captured(2).toDouble();
  for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
    // A match right after "end" is the tail of "endstream\n", not the start of a stream.
    if (at >= 3 && pdf.mid(at - 3, 3) == "end") continue;
    // The content runs from just after the 7 characters of "stream\n" up to the next "endstream".
    const qsizetype start = at + 7, end = pdf.indexOf("endstream", start);
    // Flate streams are zlib data; qUncompress wants the expected size in front.
    const QByteArray content = qUncompress(QByteArray("\x00\x10\x00\x00", 4) + pdf.mid(start, end - start));
    // BT and the trailing " l" are the PDF content operators for beginning a text object and
    // drawing a line segment.
    page.TextRuns += int(content.count("BT\n"));
    page.Segments += int(content.count(" l\n"));
  }
  return page;
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (int k : {2, 5, 8}) {
      chart_.SetLineTitle(k, QStringLiteral("Oven %1").arg(k));
      for (int i = 0; i < 50; ++i) chart_.AddPoint(k, 45000 + i / 1440.0, 20 + k + i % 3);
    }
    chart_.SetLineColour(5, Rgb(0, 0, 255));
    chart_.SetLineVisible(5, true);
    chart_.SetLineVisible(2, true);
    // The start marker is a shown vertical line inside the points' span.
    chart_.SetShapeX0(kStartShape, 45000.01);
    chart_.SetShapeX1(kStartShape, 45000.01);
    chart_.SetShapeY0(kStartShape, 20);
    chart_.SetShapeY1(kStartShape, 30);
    chart_.SetShapeVisible(kStartShape, true);
  }
  TPdfPage Print(const QString& name) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir_.filePath(name));
    // The printer starts in portrait, so PrintLandscape must switch it and then put it back.
    printer.setPageOrientation(QPageLayout::Portrait);
    // An empty string means the print succeeded.
    EXPECT_EQ(chart_.PrintLandscape(printer), QString());
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait) << "orientation restored";
    return ReadPdf(printer.outputFileName());
  }
  // Only plottable items are collected, and each is listed by its plottable's name.
  static QStringList LegendTitles(QCPLegend* legend) {
    QStringList titles;
    for (int i = 0; i < legend->itemCount(); ++i)
      if (auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(i)))
        titles << item->plottable()->name();
    return titles;
  }

  QTemporaryDir dir_;
  TChart chart_;
};

TEST_F(Printing, PrintsOneLandscapePageAndRestoresTheOrientation) {
  const TPdfPage page = Print("chart.pdf");
  EXPECT_EQ(page.Pages, 1);
  EXPECT_TRUE(page.Landscape);
  // Each shown line of 50 points makes 49 segments, 98 in all, so more than 98 segments shows both
  // lines plus axes or ticks.
  EXPECT_GT(page.Segments, 98) << "the two shown lines of 50 points each are on the page";
  EXPECT_GT(page.TextRuns, 5);
}

TEST_F(Printing, PrintedLegendListsTheShownLinesOnly) {
  const TPdfPage without = Print("without.pdf");
  chart_.SetLegendVisible(true);
  const TPdfPage with = Print("with.pdf");
  EXPECT_EQ(with.TextRuns - without.TextRuns, 2) << "one legend entry per shown line";
  EXPECT_EQ(LegendTitles(chart_.Plot()->legend),
            (QStringList{QStringLiteral("Oven 2"), QStringLiteral("Oven 5")}));
  chart_.SetLineVisible(8, true);
  const TPdfPage three = Print("three.pdf");
  EXPECT_EQ(three.TextRuns - without.TextRuns, 3);
}

TEST_F(Printing, LegendListsShownLinesInChannelOrderAndNoShapes) {
  chart_.SetLineVisible(8, true);
  chart_.SetLineVisible(2, false);
  chart_.SetLineVisible(2, true);  // shown last, listed by channel
  chart_.SetLegendVisible(true);
  const QImage image = RenderImage(chart_);
  QCPLegend* legend = chart_.Plot()->legend;
  EXPECT_EQ(LegendTitles(legend),
            (QStringList{QStringLiteral("Oven 2"), QStringLiteral("Oven 5"), QStringLiteral("Oven 8")}));
  EXPECT_EQ(legend->itemCount(), 3);
  // The legend is really drawn: the blue of line 5 appears in its box, and goes with it.
  const QRect box = legend->outerRect();
  EXPECT_GT(CountColour(image.copy(box), qRgb(0, 0, 255)), 0);
  chart_.SetLegendVisible(false);
  // Hiding the legend leaves no blue in that same box.
  EXPECT_EQ(CountColour(RenderImage(chart_).copy(box), qRgb(0, 0, 255)), 0);
}

// The legend takes a column of its own right of the plot area, so no line runs under it; the
// window's chart, which shows no legend, keeps its whole width for the plot.
TEST_F(Printing, LegendStandsRightOfThePlotAreaClearOfTheLines) {
  // A render without the legend gives the plot area that the window uses.
  RenderImage(chart_);
  const QRect plotAlone = chart_.Plot()->axisRect()->rect();
  chart_.SetLegendVisible(true);
  // The page is rendered at 1123 by 794 pixels.
  const QImage page = RenderImage(chart_, QSize(1123, 794));  // A4 landscape proportions
  // When CHART_TEST_IMAGES is set, the page is saved into that directory for a look by eye.
  if (qEnvironmentVariableIsSet("CHART_TEST_IMAGES"))
    page.save(QString::fromLatin1(qgetenv("CHART_TEST_IMAGES")) + "/legend.png");
  const QRect plot = chart_.Plot()->axisRect()->rect();
  const QRect legend = chart_.Plot()->legend->outerRect();
  EXPECT_FALSE(legend.intersects(plot))
      << "legend " << legend.x() << "," << legend.y() << " " << legend.width() << "x" << legend.height();
  // The legend starts at or after the plot area's right edge and stays inside the viewport.
  EXPECT_GE(legend.left(), plot.right());
  EXPECT_LE(legend.right(), chart_.Plot()->viewport().right());
  EXPECT_LE(std::abs(legend.top() - plot.top()), 10);  // at the top, beside the plot
  EXPECT_LT(legend.height(), plot.height() / 2);       // as tall as its entries, not the column
  chart_.SetLegendVisible(false);
  RenderImage(chart_);
  // Hiding the legend again gives the plot area back its whole width.
  EXPECT_EQ(chart_.Plot()->axisRect()->rect(), plotAlone);
}

TEST_F(Printing, LegendIsHiddenOnScreenBeforeAndAfterPrinting) {
  const QImage before = RenderImage(chart_);
  chart_.SetLegendVisible(true);
  Print("chart.pdf");
  chart_.SetLegendVisible(false);
  EXPECT_FALSE(chart_.LegendVisible());
  EXPECT_FALSE(chart_.Plot()->legend->visible());
  // After printing with the legend and then hiding it, the screen drawing is pixel for pixel what
  // it was before.
  EXPECT_EQ(RenderImage(chart_), before);
}

TEST_F(Printing, AFailedJobReportsAnErrorAndRestoresTheOrientation) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The subdirectories do not exist in the temporary directory, so the PDF cannot be written
  // there.
  printer.setOutputFileName(dir_.filePath("no/such/dir/chart.pdf"));
  printer.setPageOrientation(QPageLayout::Portrait);
  const QString error = chart_.PrintLandscape(printer);
  // The error message names the file that could not be written.
  EXPECT_TRUE(error.contains(QStringLiteral("chart.pdf"))) << error.toStdString();
  // The orientation is restored on failure as well as on success.
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

}  // namespace
