// Redraw cost of the chart against a plain QCustomPlot graph fed the same points, the cost of
// adding a point and the memory a point takes. Run offscreen:
//   QT_QPA_PLATFORM=offscreen chart_bench
// Every redraw renders the whole 641 x 369 chart into a pixmap, all points in view.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QPixmap>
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

// Reading i of channel k. Heating: the channel climbs from 20 degC to its own plateau and holds it,
// with sensor noise of a few tenths of a degree. Full noise: every reading anywhere in 0..300 degC,
// the worst case for drawing (every pixel column spans the whole height).
struct TSource {
  explicit TSource(TData data) : data_(data), random_(42) {}
  double Value(int k, std::size_t i, std::size_t n) {
    if (data_ == kFullNoise) return uniform_(random_) * 300;
    const double t = double(i) / double(n);
    const double plateau = 60 + 25 * k;
    return 20 + (plateau - 20) * (1 - std::exp(-t * 8)) + noise_(random_);
  }
  TData data_;
  std::mt19937 random_;
  std::normal_distribution<double> noise_{0, 0.3};
  std::uniform_real_distribution<double> uniform_{0, 1};
};

QPen Pen(int k) {
  const TColor c = kStartColours[k];
  return QPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), 2, Qt::SolidLine, Qt::FlatCap,
              Qt::BevelJoin);
}

// Heap bytes in use: the arena plus blocks mapped on their own (large vectors).
std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct TCharts {
  std::unique_ptr<TChart> Ours;   // our lines
  std::unique_ptr<TChart> Plain;  // same chart, lines hidden, nine plain QCPGraphs with the same pens
  std::size_t BytesPerLine = 0;
  std::size_t HeapDelta = 0;  // heap growth while our chart took its points
};

TCharts& Charts(std::size_t n, TData data) {
  static std::map<std::pair<std::size_t, int>, TCharts> cache;
  TCharts& c = cache[{n, int(data)}];
  if (c.Ours) return c;
  c.Ours = std::make_unique<TChart>();
  c.Plain = std::make_unique<TChart>();
  const std::size_t heapBefore = HeapInUse();
  TSource source(data);
  std::vector<QVector<double>> keys(kLines), values(kLines);
  for (int k = 0; k < kLines; ++k) {
    c.Ours->SetLineVisible(k + 1, true);
    keys[k].reserve(qsizetype(n));
    values[k].reserve(qsizetype(n));
  }
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < kLines; ++k) {
      const double x = kStart + (double(i) + k / 9.0) * kRowDays;
      const double y = source.Value(k, i, n);
      c.Ours->AddPoint(k + 1, x, y);
      keys[k].push_back(KeyOfDays(x));
      values[k].push_back(y);
    }
  c.HeapDelta = HeapInUse() - heapBefore - 2 * kLines * n * sizeof(double);  // minus the copies above
  c.BytesPerLine = c.Ours->LineBytes(1);
  c.Ours->Plot()->replot();  // settles axes and layout once
  c.Plain->SetAxisRange(TAxis::Bottom, c.Ours->AxisMinimum(TAxis::Bottom),
                        c.Ours->AxisMaximum(TAxis::Bottom));
  c.Plain->SetAxisRange(TAxis::Left, c.Ours->AxisMinimum(TAxis::Left), c.Ours->AxisMaximum(TAxis::Left));
  for (int k = 0; k < kLines; ++k) {
    QCPGraph* g = c.Plain->Plot()->addGraph();
    g->setPen(Pen(k));
    g->setData(keys[k], values[k], true);  // adaptive sampling stays on, as QCPGraph's default
  }
  c.Plain->Plot()->replot();
  return c;
}

void Redraw(benchmark::State& state, QCustomPlot* plot) {
  for (auto _ : state) {
    QPixmap pixmap = plot->toPixmap(641, 369);
    benchmark::DoNotOptimize(pixmap);
  }
}

void BM_OurChart(benchmark::State& state) {
  Redraw(state, Charts(std::size_t(state.range(0)), TData(state.range(1))).Ours->Plot());
}

void BM_PlainGraph(benchmark::State& state) {
  Redraw(state, Charts(std::size_t(state.range(0)), TData(state.range(1))).Plain->Plot());
}

// Adding the points of a run: live readings arrive in time order.
void BM_Append(benchmark::State& state) {
  const std::size_t n = std::size_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto chart = std::make_unique<TChart>();
    chart->SetLineVisible(1, true);
    state.ResumeTiming();
    for (std::size_t i = 0; i < n; ++i)
      chart->AddPoint(1, kStart + double(i) * kRowDays, 20 + double(i % 100) / 10);
    state.PauseTiming();
    chart.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(n));
}

// A reading stamped a little earlier than the line's last point, at the end of a long line.
void BM_InsertBackward(benchmark::State& state) {
  TChart chart;
  const std::size_t n = std::size_t(state.range(0));
  for (std::size_t i = 0; i < n; ++i)
    chart.AddPoint(1, kStart + double(i) * kRowDays, 20 + double(i % 100) / 10);
  double x = kStart + double(n) * kRowDays;
  for (auto _ : state) {
    chart.AddPoint(1, x + kRowDays, 30);
    chart.AddPoint(1, x + kRowDays / 2, 30);  // between the last two
    x += kRowDays;
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

constexpr std::int64_t kSizes[] = {10'000, 100'000, 1'000'000};

void Register() {
  for (std::int64_t data : {kHeating, kFullNoise})
    for (std::int64_t n : kSizes) {
      // Medians of repeated runs: the machine is shared, single runs wander.
      benchmark::RegisterBenchmark("OurChart", BM_OurChart)
          ->Args({n, data})
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
      auto* plain = benchmark::RegisterBenchmark("PlainGraph", BM_PlainGraph)->Args({n, data});
      plain->Unit(benchmark::kMillisecond);
      if (n >= 1'000'000)
        plain->Iterations(2);  // seconds per redraw
      else
        plain->Repetitions(3)->ReportAggregatesOnly(true);
    }
  benchmark::RegisterBenchmark("Append", BM_Append)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("InsertBackward", BM_InsertBackward)->Arg(1'000'000);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Register();
  TTableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const char* dataName[] = {"heating curves, sensor noise 0.3 degC",
                            "worst case, every reading random in 0..300 degC"};
  for (int data : {kHeating, kFullNoise}) {
    std::printf("\nRedraw of the 641 x 369 chart, 9 lines, all points in view (%s)\n", dataName[data]);
    std::printf("%12s %18s %20s %14s %16s %12s %11s\n", "points/line", "ours ms (cpu)", "QCPGraph ms (cpu)",
                "QCPGraph/ours", "ours/ours@10000", "bytes/point", "heap/point");
    double base = 0;
    for (std::int64_t n : kSizes) {
      const std::string args = "/" + std::to_string(n) + "/" + std::to_string(data);
      const double ours = reporter.times["OurChart" + args];
      const double plain = reporter.times["PlainGraph" + args];
      if (n == kSizes[0]) base = ours;
      const TCharts& c = Charts(std::size_t(n), TData(data));
      std::printf("%12lld %9.2f (%6.2f) %10.1f (%7.1f) %13.0fx %15.2fx %12.2f %11.2f\n", (long long)n, ours,
                  reporter.cpu["OurChart" + args], plain, reporter.cpu["PlainGraph" + args],
                  ours > 0 ? plain / ours : 0, base > 0 ? ours / base : 0, double(c.BytesPerLine) / double(n),
                  double(c.HeapDelta) / double(kLines * n));
    }
  }
  std::printf("\nAppend (AddPoint in time order, 1 000 000 points): %.1f ns per point\n",
              reporter.times["Append/1000000"] * 1e6 / 1'000'000);
  std::printf("At the end of a 1 000 000-point line, one append plus one point half a row back: %.1f ns\n",
              reporter.times["InsertBackward/1000000"] * 1e6);
  benchmark::Shutdown();
  return 0;
}
