// The program killed (SIGKILL) at random moments while it starts, connects and measures; after every
// kill its log must be whole up to the last row and replay. THERMOLOG_KILLS sets the number of
// kills (default 100 for each of the two programs), THERMOLOG_KILL_SEED the seed of the moments
// (default 1). Each run is the harness (the real program, accelerated) in one working directory, as
// a user starts it again after a crash: it empties talvek1.txt and begins a new log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "files/config_file.h"
#include "files/log_file.h"
#include "frame/edition.h"
#include "proof/log_check.h"
#include "support/simulator.h"
#include "support/spawn.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

int EnvOr(const char* name, int fallback) {
  const int value = qEnvironmentVariableIntValue(name);
  return value > 0 ? value : fallback;
}

// The harness as a child process in `dir`, its standard output on a pipe.
class THarness {
 public:
  THarness(const QString& dir, const std::string& device, double factor) {
    const std::string path = THERMOLOG_HARNESS;
    const std::string errors = QDir(dir).filePath(QStringLiteral("harness.err")).toStdString();
    const TChild child =
        SpawnPiped({path, "--device", device, "--factor", std::to_string(factor)}, STDOUT_FILENO,
                   {{STDERR_FILENO, errors, O_WRONLY | O_CREAT | O_TRUNC}}, dir.toStdString());
    pid_ = child.Pid;
    out_ = child.Pipe;
  }
  ~THarness() {
    Kill();
    if (out_ >= 0) ::close(out_);
  }

  // Waits for the "measuring" line; false when it did not come (the harness ended or hangs).
  bool WaitUntilMeasuring(int timeoutMs) {
    if (out_ < 0) return false;  // it did not start
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text;
    while (text.find("measuring\n") == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return false;
      char buffer[256];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      text.append(buffer, size_t(n));
    }
    return true;
  }

  // SIGKILL; true when the harness was still running and died of it.
  bool Kill() {
    if (pid_ < 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TFigures {
  int Kills = 0;
  int WhileMeasuring = 0;
  int Untouched = 0;
  int Empty = 0;
  int HeaderOnly = 0;
  int Unfinished = 0;
  int PieceCut = 0;
  long long Rows = 0;
  long long Values = 0;
  long long Placeholders = 0;
  long long Irregular = 0;
  int Failures = 0;
};

TEST(KillTest, EveryKillLeavesALogWholeUpToItsLastRowThatReplays) {
  const int kills = EnvOr("THERMOLOG_KILLS", 100);
  const auto began = SteadyClock::now();
  std::mt19937 random(unsigned(EnvOr("THERMOLOG_KILL_SEED", 1)));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath(QString::fromLatin1(kDefaultLogName));
  const char* chain = Edition().AddressedMeters ? "addressed" : "switched";
  // Rows of one channel write a row start and a row end in every pass; nine make the longest rows.
  const int channelChoices[] = {1, 2, 4, 9, 9, 9};
  TFigures f;
  QByteArray previous;
  int startMs = 300;  // from the start to Measure, as the latest run took
  for (int i = 0; i < kills; ++i) {
    const int channels = channelChoices[random() % std::size(channelChoices)];
    TSettings s = StartSettings();
    s.ChannelCount = channels;
    ASSERT_EQ(SaveConfiguration(dir.filePath(QString::fromLatin1(kConfigFileName)), s), QString());
    TSimulator sim({"--chain", chain});
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    // One run in eight is killed while it starts, connects or writes the header (at any moment of
    // the time that took the run before), the others while measuring, at any moment of the first
    // second (a thousand seconds of the program's time, ten rows of nine channels or more).
    const bool early = random() % 8 == 0;
    const int afterMs = int(random() % unsigned(early ? std::max(startMs, 1) : 1000));
    const auto spawned = SteadyClock::now();
    THarness harness(dir.path(), sim.LinkPath(), 1000);
    if (!early) {
      ASSERT_TRUE(harness.WaitUntilMeasuring(60000))
          << "run " << i << ": " << ReadFile(dir.filePath(QStringLiteral("harness.err"))).toStdString();
      startMs =
          int(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - spawned).count());
      ++f.WhileMeasuring;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    ASSERT_TRUE(harness.Kill()) << "run " << i << " ended before it was killed: "
                                << ReadFile(dir.filePath(QStringLiteral("harness.err"))).toStdString();
    ++f.Kills;

    const QByteArray bytes = ReadFile(log);
    // Killed before it had emptied the log, the program left the last run's log as it was.
    if (early && bytes == previous) {
      ++f.Untouched;
      continue;
    }
    previous = bytes;
    // Lenient values: at this speed-up the query's 1660 ms are 1.7 ms, and a busy machine may cut a
    // reply in two, whose pieces the program writes as received.
    const TLogCheck c = CheckLog(bytes, channels, TValueRule::Lenient);
    EXPECT_TRUE(c.Error.isEmpty()) << "run " << i << " (" << channels << " channels, killed " << afterMs
                                   << " ms after " << (early ? "start" : "Measure")
                                   << "): " << c.Error.toStdString()
                                   << "\nlast bytes: " << bytes.right(300).toStdString();
    f.Failures += !c.Error.isEmpty();
    f.Empty += c.Empty;
    f.HeaderOnly += c.HeaderOnly;
    f.Unfinished += c.Unfinished;
    f.PieceCut += c.PieceCut;
    f.Rows += c.Rows;
    f.Values += c.Values;
    f.Placeholders += c.Placeholders;
    f.Irregular += c.Irregular;
  }
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - began).count();
  std::printf(
      "%d kills in %.0f s: %d while measuring, %d while starting (%d of them before the log was emptied); "
      "logs left empty %d, with the header only %d; rows checked %lld (%lld values, %lld placeholders, %lld "
      "cut by "
      "the timing), unfinished last rows %d (%d cut inside a piece), failures %d\n",
      f.Kills, seconds, f.WhileMeasuring, f.Kills - f.WhileMeasuring, f.Untouched, f.Empty, f.HeaderOnly,
      f.Rows, f.Values, f.Placeholders, f.Irregular, f.Unfinished, f.PieceCut, f.Failures);
  EXPECT_GT(f.Rows, f.WhileMeasuring);  // the kills did fall into measuring
  EXPECT_GT(f.Unfinished, 0);           // and into rows
}

}  // namespace
