#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "device/commands.h"
#include "frame/texts.h"
#include "measuring_fixture.h"
#include "ui/chart/chart.h"
#include "ui/markers_button.h"

namespace {

struct TRow {
  double Time;  // of day, in days
  QList<double> Values;
  char Letter;
};

TRow Parse(const QByteArray& row) {
  const QList<QByteArray> f = row.split('\t');
  TRow r{};
  ParseTimeOfDay(QString::fromLatin1(f[2]), &r.Time);
  for (int i = 3; i < f.size() - 1; ++i) r.Values.push_back(f[i].toDouble());
  r.Letter = f.last().isEmpty() ? '?' : f.last()[0];
  return r;
}

class ProcessTest : public MeasuringTest {
 protected:
  // Two channels heating from 20 to 80 degrees in about a minute of the program's time: the
  // simulator's time moves on by one pass with every query, so the heating follows the program's
  // clock however fast the machine is. Connected at the fixture's pace, measured 5 times as fast.
  void StartHeating(TSettings s) {
    s.ChannelCount = 2;
    const int passMs =
        kQueryPauseMs + 1000 * s.DelaySeconds + (Edition().AddressedMeters ? 0 : kSwitchSettlePauseMs);
    StartWith({"--query-step", std::to_string(passMs / 1000.0), "--channel", "1=heat:20:80:60", "--channel",
               "2=heat:20:80:60"},
              s);
    Find<QLineEdit>(Form3(), "Edit30")
        ->setText(QStringLiteral("1"));  // the process interval is not kept in config.nexo
    ASSERT_TRUE(Connect());
    MeasureFaster(5 * kFactor);
    Press();
  }
  // A channel without a reply keeps its latest value, as the process detection sees it.
  QList<TRow> ParsedRows() {
    QList<TRow> rows;
    for (const QByteArray& r : Rows()) {
      rows.push_back(Parse(r));
      const QList<QByteArray> fields = r.split('\t');
      for (int k = 0; k < rows.last().Values.size(); ++k)
        if (fields[3 + k].startsWith('?'))
          rows.last().Values[k] = rows.size() > 1 ? rows[rows.size() - 2].Values[k] : 0;
    }
    return rows;
  }
  bool WaitForLetter(char letter) {
    return WaitUntil(
        [&] {
          for (const TRow& r : ParsedRows())
            if (r.Letter == letter) return true;
          return false;
        },
        60000);
  }
};

TEST_F(ProcessTest, StartAndStopFollowTheProcessTemperatureAndInterval) {
  StartHeating(StartSettings());
  ASSERT_TRUE(WaitForLetter('K')) << Log().toStdString();
  const QList<TRow> rows = ParsedRows();
  int p = -1, k = -1;
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].Letter == 'P') {
      EXPECT_EQ(p, -1) << "a second P";
      p = i;
    } else if (rows[i].Letter == 'K') {
      EXPECT_EQ(k, -1) << "a second K";
      k = i;
    } else {
      EXPECT_EQ(rows[i].Letter, 'N');
    }
  }
  ASSERT_GT(p, 0);
  ASSERT_GT(k, p);
  // Detection runs as a row starts with a reading of channel 1 and compares the values of the row
  // before: all strictly above 56, and not so at the detection before (a row whose channel 1 did not
  // answer runs none).
  const QList<QByteArray> logged = Rows();
  EXPECT_GT(rows[p - 1].Values[0], 56);
  EXPECT_GT(rows[p - 1].Values[1], 56);
  int before = p - 1;
  while (before > 0 && logged[before].split('\t')[3].startsWith('?')) --before;
  if (before >= 1) {
    EXPECT_FALSE(rows[before - 1].Values[0] > 56 && rows[before - 1].Values[1] > 56) << before;
  }
  // The Stop: the first row more than one minute after the Start, on the program's exact clock (the
  // log shows whole seconds). Channel 1's points carry the times of the rows it was read in.
  const TChart& chart = *Find<TChart>(Form1(), "Chart1");
  const double minute = 1 / 1440.0;
  const double startX = chart.ShapeCorners(kStartShape).X0, stopX = chart.ShapeCorners(kStopShape).X0;
  EXPECT_GT(stopX - startX, minute);
  int stopPoint = chart.PointCount(1) - 1;
  while (stopPoint > 0 && chart.Point(1, stopPoint).x() > stopX) --stopPoint;
  ASSERT_EQ(chart.Point(1, stopPoint).x(), stopX);
  ASSERT_GT(stopPoint, 0);
  EXPECT_LE(chart.Point(1, stopPoint - 1).x() - startX, minute);

  const double day = std::floor(start_);
  EXPECT_NEAR(chart.ShapeCorners(kStartShape).X0, day + rows[p].Time, 1.0 / 86400);
  EXPECT_EQ(chart.ShapeCorners(kStartShape).X0, chart.ShapeCorners(kStartShape).X1);
  EXPECT_NEAR(chart.ShapeCorners(kStopShape).X0, day + rows[k].Time, 1.0 / 86400);
  EXPECT_DOUBLE_EQ(program_.State.Markers.ProcessStart, chart.ShapeCorners(kStartShape).X0);
  EXPECT_EQ(program_.State.Markers.MarkerState, 16);
  // Placed while the markers were hidden: not shown until the button shows them.
  EXPECT_FALSE(chart.ShapeVisible(kStartShape));
  EXPECT_FALSE(chart.ShapeVisible(kStopShape));
}

TEST_F(ProcessTest, TheButtonShowsAndHidesTheMarkers) {
  TSettings s = StartSettings();
  s.ProcessTemperature = QStringLiteral("56");
  StartHeating(s);
  Button1Click(program_);  // shown before the Start: the Start line appears when it is placed
  EXPECT_EQ(Find<QPushButton>(Form1(), "Button1")->text(), Tr("Markers OFF", "Wyłącz markery"));
  const TChart& chart = *Find<TChart>(Form1(), "Chart1");
  EXPECT_TRUE(chart.ShapeVisible(kTemperatureShape));
  EXPECT_FALSE(chart.ShapeVisible(kStartShape));
  EXPECT_EQ(chart.ShapeCorners(kTemperatureShape).Y0, 56.0);
  EXPECT_EQ(chart.ShapeText(kTemperatureShape),
            (QStringList{QString::fromUtf8("56°C"), QString(),
                         QString(29, QLatin1Char(' ')) + QString::fromUtf8("56°C")}));
  ASSERT_TRUE(WaitForLetter('P'));
  EXPECT_TRUE(chart.ShapeVisible(kStartShape));
  EXPECT_FALSE(chart.ShapeVisible(kStopShape));
  // The Start line spans the temperature axis.
  EXPECT_DOUBLE_EQ(chart.ShapeCorners(kStartShape).Y0, chart.AxisMinimum(TAxis::Left));
  Button1Click(program_);
  EXPECT_EQ(Find<QPushButton>(Form1(), "Button1")->text(), Tr("Markers ON", "Włącz markery"));
  EXPECT_FALSE(chart.ShapeVisible(kStartShape));
  EXPECT_FALSE(chart.ShapeVisible(kTemperatureShape));
  ASSERT_TRUE(WaitForLetter('K'));
  Button1Click(program_);
  EXPECT_TRUE(chart.ShapeVisible(kStartShape));
  EXPECT_TRUE(chart.ShapeVisible(kStopShape));
}

TEST_F(ProcessTest, GrowingWindowWidensFromTheMeasureStart) {
  StartHeating(StartSettings());
  // Beyond the first 86.4 s, so the window has widened at least once.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Rows().size() >= 2 && ParsedRows().last().Time - ParsedRows().first().Time > 100 / 86400.0;
      },
      60000));
  Find<QPushButton>(Form1(), "OpenComm")->click();  // Suspend, so the axes hold still
  QCoreApplication::processEvents();
  const TChart& chart = *Find<TChart>(Form1(), "Chart1");
  const double start = program_.State.Cycle.MeasureStart;
  EXPECT_DOUBLE_EQ(chart.AxisMinimum(TAxis::Bottom), start);
  const double lastRow = std::floor(start_) + ParsedRows().last().Time;
  EXPECT_GE(chart.AxisMaximum(TAxis::Bottom), lastRow - 1.0 / 86400);
  // The window ends at 2.5 times the time that had passed at the row that widened it.
  const double width = chart.AxisMaximum(TAxis::Bottom) - start;
  EXPECT_GT(width, 2.5 * (86.4 / 86400) - 1e-9);
}

TEST_F(ProcessTest, FloatingWindowSlidesAndManualRangeApplies) {
  TSettings s = StartSettings();
  s.Floating = true;
  s.WindowMinutes = QStringLiteral("1");
  s.ManualRange = true;
  s.RangeLow = QStringLiteral("200");  // reversed: taken the right way round
  s.RangeHigh = QStringLiteral("-10");
  StartHeating(s);
  const double minute = 1 / 1440.0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        return !Rows().isEmpty() && ParsedRows().last().Time - ParsedRows().first().Time > 1.5 * minute;
      },
      60000));
  Find<QPushButton>(Form1(), "OpenComm")->click();  // Suspend
  QCoreApplication::processEvents();
  const TChart& chart = *Find<TChart>(Form1(), "Chart1");
  EXPECT_NEAR(chart.AxisMaximum(TAxis::Bottom) - chart.AxisMinimum(TAxis::Bottom), minute, 1e-9);
  EXPECT_GT(chart.AxisMinimum(TAxis::Bottom), program_.State.Cycle.MeasureStart);
  EXPECT_FALSE(chart.AxisAutomatic(TAxis::Left));
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), -10.0);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 200.0);
}

}  // namespace
