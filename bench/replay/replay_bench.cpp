// Replay of a nine-channel log of 1 000 000 rows (about 100 MB), written once into a temporary
// directory by the program's own row writers, beside `wc -l` on the same file. Run offscreen:
//   QT_QPA_PLATFORM=offscreen replay_bench
// The file is read from the page cache in every case (it was just written, wc and the reader
// read it over and over). The goal: a replay into the chart in at most 1 s and at most five times
// the time of wc -l.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "files/log_file.h"
#include "files/log_replay.h"
#include "files/log_replay_ahead.h"
#include "frame/date_time.h"
#include "ui/chart/chart.h"
#include "ui/replay_feed.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kChannels = 9;
constexpr double kRowDays = 20.0 / 86400;  // a row every 20 s: the log spans 231 days

struct TLog {
  QTemporaryDir Dir;
  QString Path;
  qint64 Bytes = 0;
  long long Points = 0;  // what a replay adds to the chart
};

// Row numbers run 0..99999 and over again: a row number of six digits ends a replay.
const TLog& Log() {
  static const std::unique_ptr<TLog> log = [] {
    auto l = std::make_unique<TLog>();
    l->Path = l->Dir.filePath(QStringLiteral("talvek_100MB.txt"));
    QFile file(l->Path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    const double start = ToDateTime(QDateTime(QDate(2024, 1, 1), QTime(6, 0, 0)));
    file.write(HeaderLines(start, QStringLiteral("56")));
    QByteArray chunk;
    char value[16];
    for (int i = 0; i < kRows; ++i) {
      chunk += RowStart(i % 100000, start + i * kRowDays);
      for (int k = 1; k <= kChannels; ++k) {
        if ((i + k) % 997 == 0) {  // now and then a meter does not answer
          chunk += PlaceholderField();
          continue;
        }
        const double v =
            20 + 25 * k * (1 - std::exp(-i / 5000.0)) + 0.1 * ((i * 7 + k) % 13) - (k == 9 ? 60 : 0);
        std::snprintf(value, sizeof value, "%+07.1f", v);
        chunk += ValueField(value);
        ++l->Points;
      }
      chunk += RowEnd(i == 4000 ? 'P' : i == 4090 ? 'K' : 'N');
      if (chunk.size() > (1 << 20)) {
        file.write(chunk);
        chunk.clear();
      }
    }
    file.write(chunk);
    l->Bytes = file.size();
    return l;
  }();
  return *log;
}

void Report(benchmark::State& state, const TReplayResult& r) {
  if (!r.Error.isEmpty() || r.Rows != kRows) state.SkipWithError("the log did not replay whole");
  state.counters["MB"] = double(Log().Bytes) / 1e6;
  state.SetBytesProcessed(state.iterations() * Log().Bytes);
}

// What a receiver of runs that only sums them leaves behind, so nothing is optimised away.
double Sum(const TReplayRun& run) {
  double sum = 0;
  for (std::size_t i = 0; i < run.Rows; ++i) sum += run.X[i] + run.Y[0][i];
  return sum;
}

// The reader alone: bytes from the file to runs of rows, the runs only summed.
void BM_Reader(benchmark::State& state) {
  const TLog& log = Log();
  TReplayResult r;
  for (auto _ : state) {
    double sum = 0;
    r = ReplayLogFileInRuns(log.Path, {}, [&sum](std::unique_ptr<TReplayRun>& run) { sum += Sum(*run); });
    benchmark::DoNotOptimize(sum);
  }
  Report(state, r);
}

// The reader on bytes already in memory: the parsing without the reading.
void BM_ReaderInMemory(benchmark::State& state) {
  QFile file(Log().Path);
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  const QByteArray bytes = file.readAll();
  TReplayResult r;
  for (auto _ : state) {
    double sum = 0;
    TReplayParser parser([&sum](std::unique_ptr<TReplayRun>& run) { sum += Sum(*run); });
    if (parser.Feed(bytes.data(), std::size_t(bytes.size()))) parser.Finish();
    r = parser.Result();
    benchmark::DoNotOptimize(sum);
  }
  Report(state, r);
}

// The whole replay as Open does it: every point of the file into the chart's nine lines.
void BM_ReplayIntoChart(benchmark::State& state) {
  const TLog& log = Log();
  TChart chart;
  TReplayResult r;
  for (auto _ : state) {
    state.PauseTiming();
    chart.ClearLines();  // the points of the run before go; not part of reading this file
    state.ResumeTiming();
    r = ReplayLogIntoChart(chart, log.Path, {});
  }
  long long points = 0;
  for (int k = 1; k <= 9; ++k) points += chart.PointCount(k);
  if (points != log.Points) state.SkipWithError("points lost");
  state.counters["points"] = double(points);
  state.counters["MB/line"] = double(chart.LineBytes(1)) / 1e6;
  Report(state, r);
}

// All runs of the log, read beforehand for the benchmarks of the chart's share alone.
std::vector<std::unique_ptr<TReplayRun>> AllRuns() {
  std::vector<std::unique_ptr<TReplayRun>> runs;
  ReplayLogFileInRuns(Log().Path, {},
                      [&runs](std::unique_ptr<TReplayRun>& run) { runs.push_back(std::move(run)); });
  return runs;
}

// The chart's share alone: the same points added to the nine lines one by one (as the measuring
// cycle adds them) or in runs (as a replay adds them).
template <class Add>
void ChartAlone(benchmark::State& state, Add add) {
  const std::vector<std::unique_ptr<TReplayRun>> runs = AllRuns();
  TChart chart;
  for (auto _ : state) {
    state.PauseTiming();
    chart.ClearLines();
    state.ResumeTiming();
    for (const auto& run : runs) add(chart, *run);
  }
  state.SetBytesProcessed(state.iterations() * Log().Bytes);
}

void BM_ChartAlonePointByPoint(benchmark::State& state) {
  ChartAlone(state, [](TChart& chart, const TReplayRun& run) {
    for (std::size_t i = 0; i < run.Rows; ++i)
      for (int k = 1; k <= 9; ++k)
        if (run.Fields[i] & (1u << (k - 1))) chart.AddPoint(k, run.X[i], run.Y[std::size_t(k - 1)][i]);
  });
}

void BM_ChartAloneInRuns(benchmark::State& state) { ChartAlone(state, AddRunToChart); }

// The reader on its helper thread, handing the runs over to a receiver that only sums them.
void BM_ReaderAhead(benchmark::State& state) {
  const TLog& log = Log();
  TReplayResult r;
  for (auto _ : state) {
    double sum = 0;
    r = ReplayLogFileAhead(log.Path, {}, [&sum](const TReplayRun& run) { sum += Sum(run); });
    benchmark::DoNotOptimize(sum);
  }
  Report(state, r);
}

// The same, read and stored on one thread, in the same runs of rows.
void BM_ReplayIntoChartOneThread(benchmark::State& state) {
  const TLog& log = Log();
  TChart chart;
  TReplayResult r;
  for (auto _ : state) {
    state.PauseTiming();
    chart.ClearLines();
    state.ResumeTiming();
    r = ReplayLogFileInRuns(log.Path, {},
                            [&chart](std::unique_ptr<TReplayRun>& run) { AddRunToChart(chart, *run); });
  }
  Report(state, r);
}

// wc -l on the same file, started the way a shell would start it.
void BM_WcL(benchmark::State& state) {
  const std::string command = "wc -l < '" + QFile::encodeName(Log().Path).toStdString() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
  state.SetBytesProcessed(state.iterations() * Log().Bytes);
}

BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ReaderAhead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ReaderInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ChartAlonePointByPoint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ChartAloneInRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ReplayIntoChartOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ReplayIntoChart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Log();  // written once, before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
