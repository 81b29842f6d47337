// A long run of the program against an instrument that misbehaves (silent, late and garbage replies,
// the adapter pulled out and plugged in) and a log that cannot be written for a while (the disk
// full, the disk read-only, a file-size limit, a directory in the log's place), with the user
// suspending, resuming and saving the log under new names meanwhile. It must never hang or crash,
// its window must answer promptly throughout, and every reading it showed must be in the log, in
// order, once writing works again. The figures are printed at the end.
// THERMOLOG_PROOF_SECONDS sets the length (default 60 s of real time; give it an hour or a day for
// a long soak).
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "../e2e/measuring_fixture.h"
#include "proof/build_kind.h"
#include "proof/latency_probe.h"
#include "proof/log_check.h"
#include "proof/scratch_disk.h"
#include "proof/shown_readings.h"
#include "ui/chart/chart.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

int Seconds() {
  const int s = qEnvironmentVariableIntValue("THERMOLOG_PROOF_SECONDS");
  return s > 0 ? s : 60;
}

enum TKind { kUnplug, kDiskFull, kReadOnly, kSizeLimit, kDirectoryInTheWay, kSuspend, kSaveAs, kKinds };
const char* const kKindNames[kKinds] = {
    "adapter pulled out",           "disk full", "disk read-only", "file-size limit",
    "directory in the log's place", "suspend",   "save as"};

long long FileSize(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_size : -1;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SetSizeLimit(rlim_t bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A user's commands, handed from the disturbing thread to the window's thread and run there in turn
// with the program's own work.
class TUserCommands {
 public:
  TUserCommands() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { RunWaiting(); });
    timer_.start(5);
  }
  void Post(std::function<void()> command) {  // any thread
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(command));
  }
  double LongestMs() const { return longestMs_; }        // the window's thread only
  double LongestOwnMs() const { return longestOwnMs_; }  // the same, less waiting for a processor

 private:
  void RunWaiting() {
    std::deque<std::function<void()>> commands;
    {
      std::lock_guard lock(mutex_);
      commands.swap(waiting_);
    }
    for (auto& command : commands) {
      QElapsedTimer took;
      const double queuedBefore = QueuedMs();
      took.start();
      command();
      const double ms = double(took.nsecsElapsed()) / 1e6;
      longestMs_ = std::max(longestMs_, ms);
      longestOwnMs_ = std::max(longestOwnMs_, ms - (QueuedMs() - queuedBefore));
    }
  }
  // The thread's run-queue wait so far: time the machine gave its processors to others.
  static double QueuedMs() {
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() / 1e6 : 0;
  }

  QTimer timer_;
  std::mutex mutex_;  // the disturbing thread posts while the window's thread takes
  std::deque<std::function<void()>> waiting_;
  double longestMs_ = 0;
  double longestOwnMs_ = 0;
};

class FaultSoakTest : public MeasuringTest {
 protected:
  void TearDown() override {
    SetSizeLimit(RLIM_INFINITY);
    MeasuringTest::TearDown();
  }

  // The disturbances, from a thread of their own, so the window's thread runs only the program, the
  // probe and the recording of what is shown. They come in rounds, each kind once a round in a
  // random order, so even a short run has every kind.
  void Disturb(SteadyClock::time_point until, TScratchDisk& disk) {
    std::mt19937 random(20240305);
    auto ms = [&random](int from, int to) {
      return std::chrono::milliseconds(from + int(random() % unsigned(to - from)));
    };
    std::array<TKind, kKinds> round{};
    for (int k = 0; k < kKinds; ++k) round[size_t(k)] = TKind(k);
    int saved = 0;
    while (SteadyClock::now() < until) {
      std::shuffle(round.begin(), round.end(), random);
      for (TKind kind : round) {
        if (SteadyClock::now() >= until) break;
        std::this_thread::sleep_for(ms(100, 600));
        // Without the right to mount, a file-size limit stands in for the full disk and a directory
        // in the log's place for the read-only one.
        if (kind == kDiskFull && !disk.Mounted()) kind = kSizeLimit;
        if (kind == kReadOnly && !disk.Mounted()) kind = kDirectoryInTheWay;
        ++episodes_[kind];
        // Now and then the adapter goes too while the log cannot be written.
        const bool alsoUnplug = kind >= kDiskFull && kind <= kDirectoryInTheWay && random() % 4 == 0;
        if (alsoUnplug) {
          ASSERT_TRUE(sim_->Unplug());
        }
        const QString log = program_.State.Files.LogFileName.Get();
        const auto hold = ms(200, 1500);
        switch (kind) {
          case kUnplug:
            ASSERT_TRUE(sim_->Unplug());
            std::this_thread::sleep_for(hold);
            ASSERT_TRUE(sim_->Replug());
            break;
          case kDiskFull: {
            ASSERT_TRUE(disk.Fill());
            // The log's last page takes some readings more: hold on once it has stopped growing.
            long long size = FileSize(log);
            for (int still = 0, looks = 0; still < 6 && looks < 600; ++looks) {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              const long long now = FileSize(log);
              still = now == size ? still + 1 : 0;
              size = now;
            }
            std::this_thread::sleep_for(hold);
            disk.Free();
            break;
          }
          case kReadOnly:
            ASSERT_TRUE(disk.MakeReadOnly());
            std::this_thread::sleep_for(hold);
            ASSERT_TRUE(disk.MakeWritable());
            break;
          case kSizeLimit:
            // A limit a few bytes past the end, so the next write is cut short and then refused.
            SetSizeLimit(rlim_t(FileSize(log) + random() % 16));
            std::this_thread::sleep_for(hold);
            SetSizeLimit(RLIM_INFINITY);
            break;
          case kDirectoryInTheWay: {
            // Swapped atomically both ways, so no pass ever finds the name free and starts a new log.
            const QByteArray name = QFile::encodeName(log), aside = name + ".aside";
            ASSERT_EQ(::mkdir(aside.constData(), 0700), 0);
            ASSERT_EQ(::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, aside.constData(), RENAME_EXCHANGE),
                      0);
            std::this_thread::sleep_for(hold);
            ASSERT_EQ(::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, aside.constData(), RENAME_EXCHANGE),
                      0);
            ASSERT_EQ(::rmdir(aside.constData()), 0);
            break;
          }
          case kSuspend:
            commands_.Post([this] {
              if (Caption() == Tr("&Suspend", "&Wstrzymaj")) Press();
            });
            std::this_thread::sleep_for(hold);
            commands_.Post([this] {
              if (Caption() == Tr("&Resume", "&Wznów")) Press();
            });
            break;
          case kSaveAs: {
            // Suspended, the log goes on under a new name on the same disk.
            const QString name = QDir(disk.Folder()).filePath(QStringLiteral("run%1.txt").arg(++saved));
            commands_.Post([this, name] {
              if (Caption() != Tr("&Suspend", "&Wstrzymaj")) return;
              Press();
              dialogs_.FileAnswers.push_back(name);
              Find<QAction>(Form1(), "Zapisz1")->trigger();
              ResumeWhenSaved();
            });
            // The copies before the one in use are written no more: they go, so the disk stays small.
            std::this_thread::sleep_for(hold);
            const QString inUse = program_.State.Files.LogFileName.Get();
            for (const QFileInfo& f :
                 QDir(disk.Folder()).entryInfoList({QStringLiteral("run*.txt")}, QDir::Files))
              if (f.absoluteFilePath() != inUse) QFile::remove(f.absoluteFilePath());
            break;
          }
          case kKinds:
            break;
        }
        if (alsoUnplug) {
          ASSERT_TRUE(sim_->Replug());
        }
      }
      ++rounds_;
    }
  }

  // The copy runs beside the window; Resume comes once it has ended, as the user's next click would.
  void ResumeWhenSaved() {
    if (program_.Measuring->Busy()) {
      commands_.Post([this] { ResumeWhenSaved(); });
      return;
    }
    Press();
  }

  std::unique_ptr<TAcceleratedClock> fast_;
  TUserCommands commands_;
  std::array<std::atomic<int>, kKinds> episodes_{};
  std::atomic<int> rounds_{0};
};

TEST_F(FaultSoakTest, NeverHangsAnswersPromptlyAndLogsEveryShownReadingInOrder) {
  TSettings s = StartSettings();
  s.ChannelCount = 9;
  for (int k = 1; k <= 9; ++k) s.LineShown[k] = true;
  // Every channel climbs 2 degrees a second, so each reading differs from the one before. A late
  // reply comes 40 ms after its query, after the pass has read (33 ms) and before the next one.
  std::vector<std::string> sim = {"--faults", "11:0.06:40"};
  for (int k = 1; k <= 9; ++k)
    sim.insert(sim.end(), {"--channel", std::to_string(k) + "=ramp:" + std::to_string(10 * k) + ":2"});
  StartWith(sim, s);
  if (kWindowsShown) Form1().show();  // so the chart redraws as the program's does
  // Small, so that filling it moves little memory about: filling and freeing a RAM disk of 64 MB
  // was seen to stall this virtual machine's threads, the window's among them, for 100 ms and more.
  TScratchDisk disk(Path(QStringLiteral("disk")), 16LL << 20);
  if (!disk.Mounted())
    std::printf("no RAM disk can be mounted here: a file-size limit and a directory stand in for it\n");
  ASSERT_TRUE(Connect());
  const QString first = QDir(disk.Folder()).filePath(QStringLiteral("run0.txt"));
  dialogs_.FileAnswers = {first};
  Find<QAction>(Form1(), "Zapisz1")->trigger();
  ASSERT_TRUE(Settled());
  ASSERT_EQ(program_.State.Files.LogFileName.Get(), first);

  TShownReadings shown(Form1());
  const size_t messagesBefore = dialogs_.Messages().size();

  // Connect ran at the fixture's pace; measuring runs 50 times as fast as real time (a pass in 45 ms,
  // a row in 0.4 s), the clock going on.
  fast_ = std::make_unique<TAcceleratedClock>(clock_->Now(), 50.0);
  clocks_.Use(fast_.get());
  TLatencyProbe probe;
  Press();  // Measure
  QEventLoop loop;
  const auto until = SteadyClock::now() + std::chrono::seconds(Seconds());
  std::thread chaos([&] {
    Disturb(until, disk);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  probe.Stop();
  chaos.join();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(WaitUntil([&] { return Caption() == Tr("&Suspend", "&Wstrzymaj"); }, 5000));  // still measuring

  // Writing works again: the kept readings reach the log and it goes on.
  const QString log = program_.State.Files.LogFileName.Get();
  const int rowsNow = int(ReadFile(log).count("\r\n"));
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Form1().statusBar()->currentMessage().isEmpty() && ReadFile(log).count("\r\n") >= rowsNow + 3;
      },
      60000))
      << Form1().statusBar()->currentMessage().toStdString();
  program_.Measuring->Shutdown();

  const QByteArray bytes = ReadFile(log);
  const TLogCheck check = CheckLog(bytes, 9, TValueRule::Lenient);
  ASSERT_EQ(check.Error.toStdString(), "");
  const TLoggedReadings logged = LoggedReadings(bytes, 9, shown.Initial());
  // The display changes of the last passes may still be on their way to the window.
  WaitUntil([&] { return shown.Shown().size() >= logged.Readings.size(); }, 5000);

  const size_t same = SameReadings(shown.Shown(), logged.Readings);
  EXPECT_EQ(same, shown.Shown().size()) << "shown reading " << same << " is not in the log in its place";
  EXPECT_EQ(logged.Readings.size(), shown.Shown().size());
  for (int k = 1; k <= 9; ++k)
    EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->PointCount(k), logged.Points[k]) << "channel " << k;

  const size_t logErrors = dialogs_.Messages().size() - messagesBefore;
  const TLatencyProbe::TFigures latency = probe.Figures();
  std::printf(
      "%d s, %d rounds of disturbances: %lld passes (%lld placeholders, %lld garbage values), %d rows; "
      "%zu readings shown, %zu found in the log in the same order (of %zu there); log errors reported %zu\n",
      Seconds(), rounds_.load(), logged.Passes, logged.Placeholders, check.Irregular, check.Rows,
      shown.Shown().size(), same, logged.Readings.size(), logErrors);
  for (int k = 0; k < kKinds; ++k) std::printf("  %s: %d\n", kKindNames[k], episodes_[k].load());
  QStringList errorTexts;
  for (size_t i = messagesBefore; i < dialogs_.Messages().size(); ++i)
    if (!errorTexts.contains(dialogs_.Messages()[i].Text)) errorTexts << dialogs_.Messages()[i].Text;
  std::printf("  messages: %s\n", qPrintable(errorTexts.join(QStringLiteral(", "))));
  std::printf(
      "window over %zu turns of %d ms: late by at most %.1f ms (99th percentile %.1f ms); of that the "
      "program's own share at most %.1f ms (working %.1f ms, waiting on its own %.1f ms; processor time "
      "between turns at most %.1f ms), the rest the machine's (waiting for a processor at most %.1f ms, "
      "the machine stalled at most %.1f ms); longest user command %.1f ms (its own share %.1f ms)\n",
      latency.Turns, TLatencyProbe::kPeriodMs, latency.MaxLateMs, latency.P99LateMs, latency.MaxOwnMs,
      latency.MaxOwnBusyMs, latency.MaxOwnBlockedMs, latency.MaxBusyMs, latency.MaxQueueMs,
      latency.MaxStallMs, commands_.LongestMs(), commands_.LongestOwnMs());
  EXPECT_GE(rounds_.load(), 1);
  EXPECT_GT(logged.Placeholders, 0);  // silent and late replies came
  EXPECT_GT(check.Irregular, 0);      // and garbage
  EXPECT_GT(logErrors, 0u);           // the log failed, and said so
  EXPECT_GT(shown.Shown().size(), size_t(Seconds()) * 10);
  // Sanitizers and unoptimised builds are several times slower: there the figures are only printed.
  // A turn held up by the program's own waiting (a lock, a file, a sleep) fails at 100 ms whatever
  // the processor; its own work gets room for a processor several times slower than this one
  // (about 2 ms here), which still fails a redraw or handler that blocks for a noticeable time.
  // Time spent waiting for a processor the machine gave to others is not the program's.
  if (kTimesHold) {
    EXPECT_LT(latency.MaxOwnBlockedMs, 100.0);
    EXPECT_LT(latency.MaxOwnBusyMs, 250.0);
    EXPECT_LT(commands_.LongestOwnMs(), 250.0);
  }
}

}  // namespace
