// How long the window's event loop waits while the program works: a Connect (the scan, the
// identification command with its pause, the header written and synced), measuring nine channels at
// full speed, and Save as of a 100 MB log while measuring is suspended. A timer due every 20 ms
// notes how late each of its turns comes, less what the machine took for others (the probe of the
// fault soak, tests/proof/latency_probe.h). Every stage must keep the program's own share of the
// longest wait at 50 ms or less; the program exits with 1 when one does not.
//   build/bench/window/window_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>

#include "device/port_resolver.h"
#include "files/config_file.h"
#include "frame/clock.h"
#include "frame/date_time.h"
#include "proof/latency_probe.h"
#include "support/clock_switch.h"
#include "support/form_controls.h"
#include "support/scripted_dialogs.h"
#include "support/simulator.h"
#include "ui/chart/chart.h"
#include "ui/measuring.h"
#include "ui/startup.h"

namespace {

constexpr double kLimitMs = 50;
bool tooSlow = false;

// Runs the event loop until `done` or `ms` have passed; false on the latter.
bool RunUntil(const std::function<bool()>& done, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// The figures of one stage, as counters, and whether the window waited too long in it.
void Report(benchmark::State& state, const char* stage, TLatencyProbe& probe) {
  probe.Stop();
  const TLatencyProbe::TFigures f = probe.Figures();
  const std::string s(stage);
  state.counters[s + "_turns"] = double(f.Turns);
  state.counters[s + "_max_wait_ms"] = f.MaxLateMs;
  state.counters[s + "_own_wait_ms"] = f.MaxOwnMs;
  state.counters[s + "_own_blocked_ms"] = f.MaxOwnBlockedMs;
  std::printf(
      "%-10s %4zu turns: longest wait %7.1f ms, the program's own share %7.1f ms (blocked %7.1f ms)\n", stage,
      f.Turns, f.MaxLateMs, f.MaxOwnMs, f.MaxOwnBlockedMs);
  if (f.MaxOwnMs > kLimitMs) {
    tooSlow = true;
    std::printf("%-10s the window waited longer than %.0f ms\n", stage, kLimitMs);
  }
}

// 100 MB of rows after the header, as months of measuring leave them.
bool GrowLog(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::Append)) return false;
  QByteArray block;
  for (int row = 0; block.size() < (1 << 20); ++row)
    block += QByteArray::number(row) +
             "\t2024-03-05\t10:15:00\t+0021.4\t+0022.5\t+0023.6\t+0024.7\t+0025.8\t"
             "+0026.9\t+0027.0\t+0028.1\t+0029.2\tN\r\n";
  for (int i = 0; i < 100; ++i)
    if (f.write(block) != block.size()) return false;
  return true;
}

void BM_WindowWhileConnectingMeasuringAndSavingAs(benchmark::State& state) {
  TSimulator sim({"--chain",     "switched",    "--channel",   "1=ramp:20:1", "--channel",
                  "2=ramp:30:1", "--channel",   "3=ramp:40:1", "--channel",   "4=ramp:50:1",
                  "--channel",   "5=ramp:60:1", "--channel",   "6=ramp:70:1", "--channel",
                  "7=ramp:80:1", "--channel",   "8=ramp:90:1", "--channel",   "9=ramp:100:1"});
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  TScriptedDialogs dialogs;
  TSettings settings = StartSettings();
  settings.ChannelCount = 9;
  for (int k = 1; k <= 9; ++k) settings.LineShown[k] = true;
  SaveConfiguration(dir.filePath(QStringLiteral("config.nexo")), settings);
  TClockSwitch clocks;  // the local clock until measuring goes to full speed
  TProgram program(TSeams{&clocks, SingleDeviceResolver(1, sim.LinkPath()), &dialogs});
  StartProgram(program);
  program.Form1->show();
  QPushButton& run = *Find<QPushButton>(*program.Form1, "OpenComm");
  const QString copy = dir.filePath(QStringLiteral("copy.txt"));

  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    {
      // In real time: the identification command's pause lasts its whole 300 ms.
      TLatencyProbe probe;
      run.click();
      const bool connected =
          RunUntil([&] { return program.Measuring->Phase() == TRunPhase::Connected; }, 60000);
      Report(state, "connect", probe);
      if (!connected) return state.SkipWithError("the instrument was not found");
    }
    if (!GrowLog(dir.filePath(QStringLiteral("talvek1.txt"))))
      return state.SkipWithError("no room for the log");
    // Full speed: every pause a thousandth of its length, so passes follow each other as fast as
    // the instrument answers.
    TAcceleratedClock fast(ToDateTime(QDateTime::currentDateTime()), 1000.0);
    clocks.Use(&fast);
    {
      TLatencyProbe probe;
      run.click();  // Measure
      RunUntil([] { return false; }, 5000);
      Report(state, "measuring", probe);
    }
    {
      TLatencyProbe probe;
      run.click();  // Suspend
      dialogs.FileAnswers = {copy};
      Find<QAction>(*program.Form1, "Zapisz1")->trigger();
      const bool saved = RunUntil(
          [&] {
            return program.State.Files.LogFileName.Get() == copy && program.Form1->windowTitle().endsWith(copy);
          },
          120000);
      run.click();  // Resume
      RunUntil([] { return false; }, 1000);
      Report(state, "save_as", probe);
      if (!saved) return state.SkipWithError("Save as did not end");
    }
    state.counters["log_mb"] = double(QFile(copy).size()) / (1 << 20);
    state.counters["points_line1"] = program.Form1->Chart().PointCount(1);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    program.Measuring->Shutdown();
    clocks.Use(nullptr);
  }
  if (tooSlow) state.SkipWithError("the window waited longer than 50 ms");
}
BENCHMARK(BM_WindowWhileConnectingMeasuringAndSavingAs)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return tooSlow ? 1 : 0;
}
