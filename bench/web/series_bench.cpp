// /api/series over a month of nine lines at a million points each: the whole month at 1 000
// columns and the last hour, per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "chart/table_reporter.h"
#include "frame/settings.h"
#include "web/local_time.h"
#include "web/web_data.h"

namespace {

constexpr std::size_t kPoints = 1000000;
constexpr double kStart = 45352.0;  // 2024-03-01 00:00 local time
constexpr double kDays = 30.0;

struct TMonth {
  TWebData Data;
  std::int64_t FirstMs = 0, LastMs = 0;
  TMonth() {
    TSettings s = StartSettings();
    s.ChannelCount = 9;
    for (int k = 1; k <= 9; ++k) s.LineShown[k] = true;
    Data.Settings(s);
    Data.LinesCleared();  // a month of points comes from a replayed log: no event per point
    std::mt19937_64 random(9);
    std::vector<double> xs(kPoints), ys(kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) xs[i] = kStart + kDays * double(i) / kPoints;
    for (int k = 1; k <= 9; ++k) {
      double y = 20;
      // A meter's readings: tenths of a degree, read from its text into the nearest double.
      for (double& v : ys) v = std::round((y += std::normal_distribution<double>(0, 1)(random)) * 10) / 10;
      Data.Points(k, xs.data(), ys.data(), sizeof(double), kPoints);
    }
    Data.Settle();
    TLocalTime t;
    FirstMs = std::int64_t(t.UnixMs(xs.front()));
    LastMs = std::int64_t(t.UnixMs(xs.back()));
  }
};

TMonth& Month() {
  static TMonth month;
  return month;
}

void BM_WholeMonth1000(benchmark::State& state) {
  TMonth& m = Month();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = m.Data.SeriesJson({m.FirstMs, m.LastMs, 1000}).size();
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WholeMonth1000)->Unit(benchmark::kMillisecond);

void BM_WholeRunDefault(benchmark::State& state) {
  TMonth& m = Month();
  for (auto _ : state) benchmark::DoNotOptimize(m.Data.SeriesJson({}));
}
BENCHMARK(BM_WholeRunDefault)->Unit(benchmark::kMillisecond);

void BM_LastHour1000(benchmark::State& state) {
  TMonth& m = Month();
  for (auto _ : state) benchmark::DoNotOptimize(m.Data.SeriesJson({m.LastMs - 3600000, m.LastMs, 1000}));
}
BENCHMARK(BM_LastHour1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TTableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n/api/series, 9 lines x %zu points over %g days (goal: whole month <= 5 ms)\n", kPoints,
              kDays);
  for (const auto& [name, ms] : reporter.times)
    std::printf("  %-28s %8.3f ms a call (processor %.3f ms)\n", name.c_str(), ms, reporter.cpu[name]);
  benchmark::Shutdown();
  return 0;
}
