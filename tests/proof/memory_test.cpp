// Memory while measuring grows by the chart's stored points and by nothing else: a long accelerated
// run whose heap in use (mallinfo2) is sampled now and then while measuring is suspended, against
// the bytes the chart's lines hold. What is left over must not grow with the passes: its trend over
// all samples (a least-squares line, which a single sample's noise barely moves) stays below what
// one block kept per row would add. THERMOLOG_MEMORY_PASSES sets the passes measured (default
// 24 000) after a warm-up; tools/proof/memory-run.sh runs the program for hours under heaptrack.
#include <malloc.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <fstream>

#include "../e2e/measuring_fixture.h"
#include "files/log_file.h"
#include "proof/build_kind.h"
#include "proof/scratch_disk.h"
#include "ui/chart/chart.h"

namespace {

constexpr int kChannels = 3;
constexpr int kSamples = 9;

struct TSample {
  long long Heap = 0;       // bytes in use: the arena and blocks mapped on their own
  long long LineBytes = 0;  // what the chart's lines hold
  long long Points = 0;
  long long Passes = 0;  // value fields in the log
  long long RssKb = 0;
};

long long ValueFields(const QByteArray& log) {
  long long fields = 0;
  for (const QByteArray& line : log.split('\n').mid(3))
    fields += std::max<qsizetype>(0, line.count('\t') - 3);  // a tab after each value
  return fields;
}

long long RssKb() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The slope of the least-squares line through the points (x, y).
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = double(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

class MemoryTest : public MeasuringTest {
 protected:
  // Connect runs at the fixture's pace (its one-second wait for the meter must not shrink below what
  // a busy machine needs to answer); measuring 2000 times as fast as real time, the clock going on.
  void MeasureFast() {
    fast_ = std::make_unique<TAcceleratedClock>(clock_->Now(), 2000.0);
    clocks_.Use(fast_.get());
    Press();  // Measure
  }

  // Runs the event loop itself (not single turns of it, as WaitUntil does), so that objects the
  // program or Qt leave for deletion at the next turn of the loop are deleted as in the program.
  static bool RunUntil(const std::function<bool()>& done, int realMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (done()) loop.quit();
    });
    check.start(10);
    QTimer::singleShot(realMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
  }

  long long Points() {
    long long n = 0;
    for (int k = 1; k <= 9; ++k) n += Find<TChart>(Form1(), "Chart1")->PointCount(k);
    return n;
  }

  // Measuring suspended and every display change delivered, so nothing is in flight.
  TSample Sample(const QString& log) {
    Press();  // Suspend
    RunUntil([] { return false; }, 100);
    TSample s;
    const struct mallinfo2 m = mallinfo2();
    s.Heap = static_cast<long long>(m.uordblks + m.hblkhd);
    for (int k = 1; k <= 9; ++k)
      s.LineBytes += static_cast<long long>(Find<TChart>(Form1(), "Chart1")->LineBytes(k));
    s.Points = Points();
    s.RssKb = RssKb();
    QFile f(log);
    if (f.open(QIODevice::ReadOnly)) s.Passes = ValueFields(f.readAll());
    Press();  // Resume
    return s;
  }

  std::unique_ptr<TAcceleratedClock> fast_;
};

TEST_F(MemoryTest, GrowsOnlyByTheChartsPoints) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator is not what mallinfo2 reports on";
  const int measured = qEnvironmentVariableIntValue("THERMOLOG_MEMORY_PASSES") > 0
                           ? qEnvironmentVariableIntValue("THERMOLOG_MEMORY_PASSES")
                           : 24000;
  // Three channels: a row is three passes, so a block kept per row shows as a third of one per pass.
  // The process markers are on, so the rows' work draws and moves them all the time.
  TSettings s = StartSettings();
  s.ChannelCount = kChannels;
  for (int k = 1; k <= 9; ++k) s.LineShown[k] = true;
  // No garbage replies: each new character they bring adds its glyph to the font cache, which is
  // bounded but fills slowly.
  StartWith({"--channel", "1=ramp:20:0.5", "--channel", "2=const:-12.5"}, s);
  // On a RAM disk a pass's flush costs nothing, so the run is quick; else the log stays where it is.
  TScratchDisk disk(Path(QStringLiteral("disk")), 64LL << 20);
  ASSERT_TRUE(Connect());
  QString log = Path(QString::fromLatin1(kDefaultLogName));
  if (disk.Mounted()) {
    log = QDir(disk.Folder()).filePath(QStringLiteral("run.txt"));
    dialogs_.FileAnswers = {log};
    Find<QAction>(Form1(), "Zapisz1")->trigger();
    ASSERT_TRUE(Settled());
    ASSERT_EQ(program_.State.Files.LogFileName.Get(), log);
  }
  Form1().show();                                  // as the program shows it
  Find<QPushButton>(Form1(), "Button1")->click();  // markers shown
  MeasureFast();
  // Warm-up: Qt's caches (pixmaps, glyphs, text layouts of the growing time axis) fill up over the
  // first thousand rows or so, and stay at that size after.
  ASSERT_TRUE(RunUntil([&] { return Points() >= 8000; }, 300000));
  std::vector<TSample> samples = {Sample(log)};
  for (int i = 1; i < kSamples; ++i) {
    const long long target = samples.front().Points + measured * i / (kSamples - 1);
    ASSERT_TRUE(RunUntil([&] { return Points() >= target; }, 600000));
    samples.push_back(Sample(log));
  }
  program_.Measuring->Shutdown();

  std::vector<double> passes, beyond;
  for (const TSample& t : samples) {
    passes.push_back(double(t.Passes));
    beyond.push_back(double(t.Heap - t.LineBytes));
  }
  const TSample& first = samples.front();
  const TSample& last = samples.back();
  const double perPoint = double(last.LineBytes - first.LineBytes) / double(last.Points - first.Points);
  const double trend = Slope(passes, beyond);
  std::printf("samples (passes, points, heap, chart lines, heap beyond the lines, resident kB):\n");
  for (const TSample& t : samples)
    std::printf("  %lld %lld %lld %lld %+lld %lld\n", t.Passes, t.Points, t.Heap, t.LineBytes,
                t.Heap - t.LineBytes, t.RssKb);
  std::printf(
      "%lld passes, %lld points: heap %+lld bytes, chart lines %+lld bytes (%.1f bytes a point); beyond "
      "the points %+.2f bytes a pass (trend); resident %+lld kB\n",
      last.Passes - first.Passes, last.Points - first.Points, last.Heap - first.Heap,
      last.LineBytes - first.LineBytes, perPoint, trend, last.RssKb - first.RssKb);
  EXPECT_GE(last.Passes - first.Passes, measured);
  EXPECT_LE(perPoint, 24.0);  // 16 bytes a point, its share of the summaries and of part-filled chunks
  // The smallest block the allocator hands out takes 32 bytes: kept once a row, that is 10.7 bytes
  // a pass here.
  EXPECT_LT(trend, 32.0 / kChannels / 2);
}

}  // namespace
