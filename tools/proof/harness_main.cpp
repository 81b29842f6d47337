// thermolog-harness-pl / -en: the program as it runs for a user, driven from outside. It starts the
// real program (both windows offscreen, config.nexo and talvek1.txt in the working directory) with
// the accelerated clock, names the simulator's link as the only port, presses Connect, waits for the
// scan, presses Measure and then runs the event loop until it is killed (or --seconds have passed).
//
//   thermolog-harness-pl --device LINK [--factor F] [--stats SECONDS] [--seconds SECONDS]
//
// Standard output: "measuring" once Measure was pressed; with --stats one line every SECONDS real
// seconds: "stats seconds=.. points=.. line_bytes=.. heap=.. rss_kb=.. log_bytes=..".
// Standard error: every message box ("message<TAB>caption<TAB>text"). Exit status 2 when the
// instrument was not found, 1 on wrong arguments or a failed start.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "device/port_resolver.h"
#include "frame/clock.h"
#include "frame/date_time.h"
#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/measuring.h"
#include "ui/startup.h"

namespace {

constexpr int kPort = 1;
constexpr int kConnects = 10;

struct TOptions {
  std::string Device;
  double Factor = 1000;
  double StatsSeconds = 0;
  double Seconds = 0;
};

bool Parse(int argc, char** argv, TOptions* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    char* end = nullptr;
    const double number = std::strtod(argv[i + 1], &end);
    const bool isNumber = end && *end == '\0' && number >= 0;
    if (name == "--device")
      o->Device = argv[i + 1];
    else if (name == "--factor" && isNumber && number > 0)
      o->Factor = number;
    else if (name == "--stats" && isNumber)
      o->StatsSeconds = number;
    else if (name == "--seconds" && isNumber)
      o->Seconds = number;
    else
      return false;
  }
  return argc % 2 == 1 && !o->Device.empty();
}

// Nobody sits at the window: messages go to standard error, the end is confirmed, file and
// print dialogs are cancelled.
class TUnattendedDialogs : public TDialogs {
 public:
  void Message(QWidget*, const QString& caption, const QString& text) override {
    std::fprintf(stderr, "message\t%s\t%s\n", qPrintable(caption), qPrintable(text));
    std::fflush(stderr);
  }
  bool Confirm(QWidget*, const QString&) override { return true; }
  QString OpenFileName(QWidget*) override { return {}; }
  QString SaveFileName(QWidget*) override { return {}; }
  bool ChoosePrinter(QWidget*, QPrinter&) override { return false; }
};

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

long RssKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void PrintStats(TProgram& p, std::chrono::steady_clock::time_point started) {
  long long points = 0, lineBytes = 0;
  for (int k = 1; k <= 9; ++k) {
    points += p.Form1->Chart().PointCount(k);
    lineBytes += static_cast<long long>(p.Form1->Chart().LineBytes(k));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("stats seconds=%.1f points=%lld line_bytes=%lld heap=%zu rss_kb=%ld log_bytes=%lld\n", seconds,
              points, lineBytes, HeapInUse(), RssKb(), QFileInfo(p.State.Files.LogFileName.Get()).size());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // As the program's own main: a file-size limit becomes a log error, not the end.
  std::signal(SIGXFSZ, SIG_IGN);
  TOptions options;
  if (!Parse(argc, argv, &options)) {
    std::fprintf(stderr, "usage: %s --device LINK [--factor F] [--stats SECONDS] [--seconds SECONDS]\n",
                 argv[0]);
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TAcceleratedClock clock(ToDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 0))), options.Factor);
  TUnattendedDialogs dialogs;

  // Declared after the seams it uses, so it ends (and stops its threads) before they go.
  auto program = std::make_unique<TProgram>(TSeams{
      &clock, [device = options.Device](int n) { return n == kPort ? device : std::string(); }, &dialogs});
  if (StartProgram(*program) != 0) return 1;
  program->Form1->show();
  TProgram& p = *program;
  const auto started = std::chrono::steady_clock::now();

  p.Form1->findChild<QPushButton*>(QStringLiteral("OpenComm"))
      ->click();  // Connect: the scan runs beside the window
  // At a high speed-up the scan's one-second wait for the meter's answer is a millisecond or two,
  // which a busy machine may miss; a user would press Connect again, and so does the harness.
  int connects = 1;
  QTimer measure;
  QObject::connect(&measure, &QTimer::timeout, [&] {
    if (p.Measuring->Scanning() || p.Measuring->Busy()) return;
    if (p.Measuring->Phase() != TRunPhase::Connected) {
      if (connects++ < kConnects) {
        p.Form1->findChild<QPushButton*>(QStringLiteral("OpenComm"))->click();
        return;
      }
      measure.stop();
      std::fprintf(stderr, "instrument not found\n");
      app.exit(2);
      return;
    }
    measure.stop();
    p.Form1->findChild<QPushButton*>(QStringLiteral("OpenComm"))->click();
    std::printf("measuring\n");
    std::fflush(stdout);
  });
  measure.start(5);

  QTimer stats;
  if (options.StatsSeconds > 0) {
    QObject::connect(&stats, &QTimer::timeout, [&] { PrintStats(p, started); });
    stats.start(int(options.StatsSeconds * 1000));
  }
  if (options.Seconds > 0)
    QTimer::singleShot(int(options.Seconds * 1000), [&] {
      if (options.StatsSeconds > 0) PrintStats(p, started);
      app.quit();
    });
  const int code = app.exec();
  p.Measuring->Shutdown();
  program.reset();
  return code;
}
