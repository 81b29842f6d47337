// Start-up to the shown main window: both windows created, the log emptied, config.nexo loaded,
// the captions applied and the main window shown and painted once.
//   build/bench/startup/startup_bench_en (and _pl)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "files/config_file.h"
#include "ui/main_window.h"
#include "ui/startup.h"

namespace {

void BM_StartToShownWindow(benchmark::State& state) {
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  TSettings s = StartSettings();
  for (int k = 1; k <= 4; ++k) s.LineShown[k] = true;
  SaveConfiguration(dir.filePath(QStringLiteral("config.nexo")), s);
  for (auto _ : state) {
    TProgram program;
    if (StartProgram(program) != 0) state.SkipWithError("start-up failed");
    program.Form1->show();
    program.Form1->grab();  // painted once, chart included
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_StartToShownWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application object is part of every start; it is made once here, as it can only be made
  // once per process, and timed on its own below.
  const auto t0 = std::chrono::steady_clock::now();
  QApplication app(argc, argv);
  const double appMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  benchmark::AddCustomContext("application_object_ms", std::to_string(appMs));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
