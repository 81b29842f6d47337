#include "files/log_replay_ahead.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "files/log_file.h"
#include "files/replay_rows_compare.h"
#include "files/test_files.h"

namespace {

// A log of `rows` rows of nine channels, every 37 s from 22:00 (so it runs past midnight), with
// a meter silent now and then, a Start and a Stop row, and `tail` after the last row.
QByteArray LongLog(int rows, const QByteArray& tail = {}) {
  const double start = At(2024, 3, 5, 22, 0, 0);
  QByteArray bytes = HeaderLines(start, QStringLiteral("56"));
  char value[16];
  for (int i = 0; i < rows; ++i) {
    bytes += RowStart(i % 100000, start + i * 37.0 / 86400);
    for (int k = 1; k <= 9; ++k) {
      if ((i + k) % 31 == 0) {
        bytes += PlaceholderField();
        continue;
      }
      std::snprintf(value, sizeof value, "%+07.1f", (i % 2000) * 0.5 - k * 10.0);
      bytes += ValueField(value);
    }
    bytes += RowEnd(i == rows / 3 ? 'P' : i == rows / 2 ? 'K' : 'N');
  }
  return bytes + tail;
}

// More runs than the reader may hold in hand, so that it has to wait for room.
constexpr int kLongRows = 80000;

struct TRead {
  TReplayResult Result;
  std::vector<TReplayRow> Rows;
  int Begins = 0;
  bool BeganBeforeRows = true;
  bool OnCallingThread = true;
  std::size_t LongestRun = 0;
};

TRead Plain(const QString& path) {
  TRead r;
  r.Result = ReplayLogFile(
      path, [&r] { ++r.Begins; },
      [&r](const TReplayRow& row) {
        if (r.Begins == 0) r.BeganBeforeRows = false;
        r.Rows.push_back(row);
      });
  return r;
}

TRead Ahead(const QString& path) {
  TRead r;
  const std::thread::id caller = std::this_thread::get_id();
  r.Result = ReplayLogFileAhead(
      path,
      [&] {
        ++r.Begins;
        r.OnCallingThread = r.OnCallingThread && std::this_thread::get_id() == caller;
      },
      [&](const TReplayRun& run) {
        r.OnCallingThread = r.OnCallingThread && std::this_thread::get_id() == caller;
        if (r.Begins == 0) r.BeganBeforeRows = false;
        r.LongestRun = std::max(r.LongestRun, run.Rows);
        // A receiver slower than the reader now and then, so the reader has to wait for room.
        if (r.Rows.size() % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (std::size_t i = 0; i < run.Rows; ++i) r.Rows.push_back(RowOf(run, i));
      });
  return r;
}

// The reader on its own thread gives what the plain reader gives, in the same order, and calls
// back only on the caller's thread; a field without a point holds NaN (the chart leaves it out).
TEST(LogReplayAhead, GivesWhatThePlainReaderGives) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"long log across midnight", LongLog(kLongRows)},
      {"bad time in the middle", LongLog(5000, "5000\t2024-03-07\t10:xx:00\t+0021.0\tN\r\n") + LongLog(10)},
      {"header only", LongLog(0)},
      {"empty file", QByteArray()},
      {"garbage", QByteArray(70000, '\x93')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    const TRead plain = Plain(path);
    const TRead ahead = Ahead(path);
    EXPECT_TRUE(ahead.Result.Opened);
    EXPECT_EQ(ahead.Begins, 1);
    EXPECT_TRUE(ahead.BeganBeforeRows);
    EXPECT_TRUE(ahead.OnCallingThread);
    ExpectSameResult(ahead.Result, plain.Result);
    ExpectSameRows(ahead.Rows, plain.Rows);
    for (std::size_t i = 0; i < ahead.Rows.size(); ++i)
      for (unsigned k = 0; k < 9; ++k)
        if (!(ahead.Rows[i].Fields & (1u << k))) {
          ASSERT_TRUE(std::isnan(ahead.Rows[i].Y[k])) << i << " field " << k;
        }
  }
  // The long log came in runs, not row by row, and its points are really there.
  const TRead ahead = Ahead(dir.filePath(QStringLiteral("long log across midnight")));
  EXPECT_GT(ahead.LongestRun, 1000u);
  EXPECT_EQ(ahead.Rows.size(), std::size_t(kLongRows));
  EXPECT_GT(ahead.Rows.back().X, ahead.Rows.front().X + 34);  // 80 000 rows of 37 s: past 34 days
}

TEST(LogReplayAhead, FileThatCannotBeReadCallsNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& path : {dir.filePath(QStringLiteral("missing.txt")), dir.path()}) {
    bool called = false;
    const TReplayResult r = ReplayLogFileAhead(
        path, [&] { called = true; }, [&](const TReplayRun&) { called = true; });
    EXPECT_FALSE(r.Opened);
    EXPECT_EQ(r.Error, ReplayLogFile(path, {}, {}).Error);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_FALSE(called);
  }
}

}  // namespace
