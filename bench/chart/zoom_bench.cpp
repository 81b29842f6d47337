// The chart under the mouse: one frame of a zoom, scroll or wheel step, driven by real mouse and
// wheel events on a shown chart, at zoom levels from every point down to ten points a line in
// view; beside it the same gestures over the same points as plain QCustomPlot graphs. And the
// read-out's cost per mouse move. Run offscreen:
//   QT_QPA_PLATFORM=offscreen zoom_bench
// A frame is the event(s) of the step plus QCustomPlot's replot and repaint of the 641 x 369 chart.
// The table's ratio compares processor times, which a shared machine disturbs less than wall time.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "table_reporter.h"
#include "ui/chart/axis_tickers.h"
#include "ui/chart/chart.h"

namespace {

constexpr int kLines = 9;
constexpr double kRowDays = 20.0 / 86400;  // a row of nine readings every 20 s
constexpr double kStart = 45292.25;        // 2024-01-01 06:00

enum TData { kHeating = 0, kFullNoise = 1 };
enum TGesture { kZoom = 0, kScroll = 1, kWheel = 2 };
const char* const kGestureNames[] = {"zoom", "scroll", "wheel"};

// Heating: each channel climbs from 20 degC to its plateau, with 0.3 degC of sensor noise. Full
// noise: every reading anywhere in 0..300 degC, so every pixel column spans the whole height.
double Value(TData data, int k, std::size_t i, std::size_t n, std::mt19937& random) {
  if (data == kFullNoise) return std::uniform_real_distribution<double>(0, 300)(random);
  const double t = double(i) / double(n);
  return 20 + (40 + 25 * k) * (1 - std::exp(-t * 8)) + std::normal_distribution<double>(0, 0.3)(random);
}

// A shown chart with nine lines of n points, and whether they are ours or plain QCPGraphs.
struct TSubject {
  std::unique_ptr<TChart> Chart;
  std::size_t N = 0;
};

// The charts made so far; emptied before the application object goes, which their widgets need.
std::map<std::tuple<std::size_t, int, bool>, TSubject>& Subjects() {
  static std::map<std::tuple<std::size_t, int, bool>, TSubject> subjects;
  return subjects;
}

TSubject& Subject(std::size_t n, TData data, bool plain) {
  TSubject& s = Subjects()[{n, int(data), plain}];
  if (s.Chart) return s;
  s.N = n;
  s.Chart = std::make_unique<TChart>();
  TChart& chart = *s.Chart;
  std::mt19937 random(42);
  for (int k = 0; k < kLines; ++k) {
    QVector<double> keys, values;
    if (plain) {
      keys.reserve(qsizetype(n));
      values.reserve(qsizetype(n));
    } else {
      chart.SetLineVisible(k + 1, true);
    }
    for (std::size_t i = 0; i < n; ++i) {
      const double x = kStart + (double(i) + k / 9.0) * kRowDays;
      const double y = Value(data, k, i, n, random);
      if (plain) {
        keys.push_back(KeyOfDays(x));
        values.push_back(y);
      } else {
        chart.AddPoint(k + 1, x, y);
      }
    }
    if (plain) {
      QCPGraph* g = chart.Plot()->addGraph();
      const TColor c = kStartColours[k];
      g->setPen(QPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), 2, Qt::SolidLine, Qt::FlatCap,
                     Qt::BevelJoin));
      g->setData(keys, values, true);  // adaptive sampling on, QCPGraph's default
    }
  }
  chart.SetAxisRange(TAxis::Bottom, kStart, kStart + double(n) * kRowDays);
  chart.SetAxisRange(TAxis::Left, 0, data == kFullNoise ? 300 : 260);
  chart.show();
  chart.Plot()->replot(QCustomPlot::rpImmediateRefresh);
  return s;
}

QPoint At(QCustomPlot* plot, double right, double down) {
  const QRect a = plot->axisRect()->rect();
  return QPoint(a.left() + int(right * a.width()), a.top() + int(down * a.height()));
}

void Send(QCustomPlot* plot, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, at, plot->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(plot, &e);
}

void Drag(QCustomPlot* plot, Qt::MouseButton button, QPoint from, QPoint to) {
  Send(plot, QEvent::MouseButtonPress, from, button, button);
  Send(plot, QEvent::MouseMove, to, Qt::NoButton, button);
  Send(plot, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

void Frame(QCustomPlot* plot) { plot->replot(QCustomPlot::rpImmediateRefresh); }

// Shows `points` rows around the middle of the history (`factor` times as many for a zoom step,
// which then narrows the view to the middle part).
void ShowRows(TChart& chart, std::size_t n, std::size_t points, double factor) {
  const double middle = kStart + double(n) * kRowDays * 0.5;
  const double half = double(points) * kRowDays * factor / 2;
  chart.ZoomTo(TAxis::Bottom, middle - half, middle + half);
}

// args: points a line, data, gesture, points a line in view (0: all), plain QCPGraphs
void BM_Gesture(benchmark::State& state) {
  const std::size_t n = std::size_t(state.range(0));
  const TData data = TData(state.range(1));
  const TGesture gesture = TGesture(state.range(2));
  const std::size_t inView = state.range(3) ? std::size_t(state.range(3)) : n;
  TSubject& s = Subject(n, data, state.range(4) != 0);
  TChart& chart = *s.Chart;
  QCustomPlot* plot = chart.Plot();
  // A zoom step draws a rectangle over the middle half: from twice the view to the view.
  constexpr double kZoomFrom = 0.25, kZoomTo = 0.75;
  ShowRows(chart, n, inView, gesture == kZoom ? 2 : 1);
  Frame(plot);
  int step = 0;
  for (auto _ : state) {
    const bool back = ++step % 2 == 0;  // alternate, so the view stays at its level
    switch (gesture) {
      case kZoom:
        state.PauseTiming();
        ShowRows(chart, n, inView, back ? 2 : 2.04);  // two views in turn, as real zooms differ
        state.ResumeTiming();
        Drag(plot, Qt::LeftButton, At(plot, kZoomFrom, 0.05), At(plot, kZoomTo, 0.95));
        break;
      case kScroll:
        Drag(plot, Qt::RightButton, At(plot, 0.5, 0.5), At(plot, back ? 0.49 : 0.51, back ? 0.49 : 0.51));
        break;
      case kWheel: {
        const QPoint at = At(plot, 0.5, 0.5);
        QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, back ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &wheel);
        break;
      }
    }
    Frame(plot);
  }
  chart.UndoZoom();
}

// One mouse move over the plot area: the cursor's values for nine lines and the repaint of what
// the cursor and its box covered. args: points a line
void BM_ReadoutMove(benchmark::State& state) {
  const std::size_t n = std::size_t(state.range(0));
  TChart& chart = *Subject(n, kHeating, false).Chart;
  QCustomPlot* plot = chart.Plot();
  Frame(plot);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> where(0.02, 0.98);
  for (auto _ : state) {
    Send(plot, QEvent::MouseMove, At(plot, where(random), 0.5), Qt::NoButton, Qt::NoButton);
    QCoreApplication::processEvents();  // the repaint the move asked for
  }
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plot, &leave);
  QCoreApplication::processEvents();
}

constexpr std::int64_t kSizes[] = {10'000, 1'000'000};
constexpr std::int64_t kInView[] = {0, 10'000, 3'000, 1'000, 100, 10};  // 0: every point

void Register() {
  for (std::int64_t data : {kHeating, kFullNoise})
    for (std::int64_t gesture : {kZoom, kScroll, kWheel})
      for (std::int64_t view : kInView)
        for (std::int64_t n : kSizes)
          for (std::int64_t plain : {0, 1}) {
            if (plain && data == kFullNoise) continue;  // seconds a frame: see chart_bench
            auto* b = benchmark::RegisterBenchmark(plain ? "PlainGraph" : "OurChart", BM_Gesture)
                          ->Args({n, data, gesture, view, plain})
                          ->Unit(benchmark::kMillisecond);
            if (plain && n >= 1'000'000 && view == 0)
              b->Iterations(3);
            else
              b->MinTime(0.3);
          }
  for (std::int64_t n : kSizes)
    benchmark::RegisterBenchmark("ReadoutMove", BM_ReadoutMove)
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Register();
  TTableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto key = [](const char* name, std::int64_t n, std::int64_t data, std::int64_t gesture, std::int64_t view,
                std::int64_t plain) {
    return std::string(name) + "/" + std::to_string(n) + "/" + std::to_string(data) + "/" +
           std::to_string(gesture) + "/" + std::to_string(view) + "/" + std::to_string(plain);
  };
  auto time = [&](auto... args) {
    const auto found = reporter.times.find(key(args...));
    return found == reporter.times.end() ? -1.0 : found->second;
  };
  auto cpu = [&](auto... args) {
    const auto found = reporter.cpu.find(key(args...));
    return found == reporter.cpu.end() ? -1.0 : found->second;
  };
  const char* dataName[] = {"heating curves", "every reading random in 0..300 degC"};
  for (int data : {kHeating, kFullNoise}) {
    std::printf("\nOne frame of a gesture, 641 x 369, 9 lines (%s), ms wall (processor)\n", dataName[data]);
    std::printf("%-7s %12s %16s %16s %10s %15s %15s\n", "gesture", "points/line", "ours 9x10000",
                "ours 9x1e6", "1e6/10000", "QCPGraph 9x1e4", "QCPGraph 9x1e6");
    for (int gesture : {kZoom, kScroll, kWheel})
      for (std::int64_t view : kInView) {
        const double small = time("OurChart", 10'000, data, gesture, view, 0);
        const double large = time("OurChart", 1'000'000, data, gesture, view, 0);
        if (small < 0 && large < 0) continue;
        const double smallCpu = cpu("OurChart", 10'000, data, gesture, view, 0);
        const double largeCpu = cpu("OurChart", 1'000'000, data, gesture, view, 0);
        std::printf("%-7s %12s %7.2f (%6.2f) %7.2f (%6.2f) %9.2fx %15.2f %15.2f\n", kGestureNames[gesture],
                    view ? std::to_string(view).c_str() : "all", small, smallCpu, large, largeCpu,
                    smallCpu > 0 ? largeCpu / smallCpu : 0,
                    time("PlainGraph", 10'000, data, gesture, view, 1),
                    time("PlainGraph", 1'000'000, data, gesture, view, 1));
      }
  }
  std::printf(
      "\nRead-out, one mouse move (values of 9 lines and the repaint): %.3f ms at 9 x 10000, %.3f ms at "
      "9 x 1000000\n",
      reporter.times["ReadoutMove/10000"], reporter.times["ReadoutMove/1000000"]);
  benchmark::Shutdown();
  Subjects().clear();
  return 0;
}
