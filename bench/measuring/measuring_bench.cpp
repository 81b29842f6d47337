// The cost of measuring: one pass's own work (log append, display hand-over, alarm check) and the
// program's CPU while it measures in real time with 9 lines of 1 000 000 points in the chart.
//   build/bench/measuring/measuring_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>

#include "acquisition/measure_cycle.h"
#include "device/port_resolver.h"
#include "files/config_file.h"
#include "frame/clock.h"
#include "support/form_controls.h"
#include "support/scripted_dialogs.h"
#include "support/simulator.h"
#include "ui/chart/chart.h"
#include "ui/cycle_display.h"
#include "ui/main_window.h"
#include "ui/measuring.h"
#include "ui/startup.h"
#include "ui/ui_inbox.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms`, sleeping while there is nothing to do, as the program does.
void ProcessEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct TProgramInDir {
  QTemporaryDir dir;
  TScriptedDialogs dialogs;
  TProgram program;
  TProgramInDir(int channels, TPortResolver devices)
      : program(TSeams{nullptr, std::move(devices), &dialogs}) {
    QDir::setCurrent(dir.path());
    TSettings s = StartSettings();
    s.ChannelCount = channels;
    for (int k = 1; k <= 9; ++k) s.LineShown[k] = true;
    SaveConfiguration(dir.filePath(QStringLiteral("config.nexo")), s);
    StartProgram(program);
    program.Form1->show();
  }
};

// One pass's own work: the pauses are shortened (the query's 1660 ms to about 2 ms, enough for the
// simulator to answer) and sleeping costs no CPU, so the CPU time is the pass's own work.
void BM_PassOwnWork(benchmark::State& state) {
  TAcceleratedClock instant(45000.0, 800);
  TSimulator sim({"--chain", "addressed"});
  TProgramInDir p(1, SingleDeviceResolver(1, sim.LinkPath()));
  Find<QPushButton>(*p.program.Form1, "OpenComm")->click();
  while (p.program.Measuring->Scanning() || p.program.Measuring->Busy()) ProcessEventsFor(10);

  TRunState& s = p.program.State;
  TRunControl control(instant);  // the pass's pauses and stamps
  std::mutex logLock;
  TUiInbox inbox(p.program.Form1.get());
  TCycle cycle{s, p.program.Settings, control, DisplayOn(*p.program.Form1, inbox, p.program.Watch), logLock};
  cycle.Display.RowWork = nullptr;  // measured with the chart below
  int answered = 0;
  const bool withDisplay = state.range(0) != 0;
  for (auto _ : state) {
    MeasurePass(cycle);
    // The display changes the pass handed over, and the chart's redraw they cause.
    if (!withDisplay) state.PauseTiming();
    QCoreApplication::processEvents();
    if (!withDisplay) state.ResumeTiming();
    answered += ValueField(*p.program.Form1, 1)->text().startsWith(QLatin1Char('+'));
  }
  state.counters["answered"] = answered;
}
BENCHMARK(BM_PassOwnWork)
    ->ArgName("with_display")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

// Real-time measuring, nine channels, with nine million points already in the chart.
void BM_MeasuringCpuWithAMonthOfData(benchmark::State& state) {
  TSimulator sim({"--chain", "addressed"});
  TProgramInDir p(9, SingleDeviceResolver(1, sim.LinkPath()));
  TChart& chart = *Find<TChart>(*p.program.Form1, "Chart1");
  const double start = 45000.0;
  for (int k = 1; k <= 9; ++k)
    for (int i = 0; i < 1000000; ++i) chart.AddPoint(k, start + i * 2.6 / 86400.0, 20 + k + (i % 600) / 60.0);
  ProcessEventsFor(200);
  Find<QPushButton>(*p.program.Form1, "OpenComm")->click();
  while (p.program.Measuring->Scanning() || p.program.Measuring->Busy()) ProcessEventsFor(10);
  Find<QPushButton>(*p.program.Form1, "OpenComm")->click();  // Measure
  const int seconds = int(state.range(0));
  for (auto _ : state) {
    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    ProcessEventsFor(seconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / wall;
    state.SetIterationTime(wall);
  }
  state.counters["points_line1"] = chart.PointCount(1);
  p.program.Measuring->Shutdown();
}
BENCHMARK(BM_MeasuringCpuWithAMonthOfData)->Arg(30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
