/*
 * Tests TLogAppender, which appends the pieces of each TLogPass to the log path given on that
 * call. When a write fails, it keeps the unwritten bytes in memory, reports the error only on the
 * first failing pass of an episode, and writes everything kept on the next success. If the file
 * has vanished, it recreates the log with the header and the start of the row in progress. The
 * fixture gives each test a fresh headered log, and TRun produces the passes while collecting the
 * bytes a complete log must hold.
 */
#include "files/log_appender.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>

#include "files/io_error.h"
#include "files/log_file.h"
#include "frame/logger_state.h"
#include "test_files.h"

namespace {

// A measuring run of `channels` channels, one pass at a time, with the bytes every pass should
// add to the log (so a test can say what a complete log holds).
struct TRun {
  explicit TRun(int count) : channels(count) {}
  int channels;
  // Runs from 1 to channels, then wraps back to 1 and advances row.
  int channel = 1;
  int row = 0;
  QByteArray expected;  // every byte handed to the log so far

  // Channel 1 opens a row whose start time grows with row, channel 2 always gets a placeholder,
  // and the last channel closes the row with 'N'. With 3 channels, row 0 is RowStart plus "100", a
  // placeholder, then "300" plus RowEnd.
  TLogPass Next() {
    TLogPass pass;
    if (channel == 1) pass.RowStart = RowStart(row, At(2024, 3, 5, 10, 0, 0) + row / 1440.0);
    pass.Value =
        channel == 2 ? PlaceholderField() : ValueField(QByteArray::number(channel * 100 + row).toStdString());
    if (channel == channels) pass.RowEnd = RowEnd('N');
    expected += pass.RowStart + pass.Value + pass.RowEnd;
    if (channel == channels) {
      channel = 1;
      ++row;
    } else {
      ++channel;
    }
    return pass;
  }
};

class LogAppender : public ::testing::Test {
 protected:
  // Keeps the header bytes so that every test can compare the file against header_ plus the bytes
  // of the passes it sent.
  void SetUp() override {
    path_ = dir_.filePath(QString::fromLatin1(kDefaultLogName));
    ASSERT_EQ(CreateLog(path_), QString());
    ASSERT_EQ(WriteHeader(path_, At(2024, 3, 5, 9, 0, 0), QStringLiteral("56")), QString());
    header_ = ReadBytes(path_);
  }

  QTemporaryDir dir_;
  QString path_;
  QByteArray header_;
};

// With 4 channels, 13 passes make three full rows plus channel 1 of row 3. The file is checked
// after each pass, not only at the end.
TEST_F(LogAppender, EveryPassIsInTheFileWhenItReturns) {
  TLogAppender log;
  TRun run(4);
  for (int pass = 0; pass < 13; ++pass) {
    const TAppendResult result = log.Append(path_, run.Next());
    EXPECT_TRUE(result.Written);
    EXPECT_TRUE(result.NewError.isEmpty());
    EXPECT_FALSE(result.Recovered);
    EXPECT_FALSE(result.Recreated);
    EXPECT_EQ(ReadBytes(path_), header_ + run.expected) << "pass " << pass;
  }
  EXPECT_EQ(log.PendingBytes(), 0);
  EXPECT_FALSE(log.Failing());
}

// The first pass writes normally. Under the limit, the second pass gets only 5 bytes onto disk,
// and every later byte stays pending.
TEST_F(LogAppender, WriteFailureKeepsThePiecesAndReportsOnce) {
  TLogAppender log;
  TRun run(3);
  ASSERT_TRUE(log.Append(path_, run.Next()).Written);
  const qint64 full = ReadBytes(path_).size();
  std::vector<TAppendResult> failing;
  {
    // The limit lasts only for this block; the appends after it depend on its being lifted.
    TFileSizeLimit limit(full + 5);  // the next piece is cut after 5 bytes, then nothing fits
    for (int pass = 0; pass < 5; ++pass) failing.push_back(log.Append(path_, run.Next()));
    EXPECT_TRUE(log.Failing());
    // Pending equals everything handed over, header plus 6 passes, minus the full+5 bytes that
    // reached the disk.
    EXPECT_EQ(log.PendingBytes(), header_.size() + run.expected.size() - (full + 5));
  }
  // EFBIG comes from writing past the size limit, and only the first failing pass carries it.
  EXPECT_EQ(failing[0].NewError, IoErrorText(EFBIG));
  for (size_t i = 0; i < failing.size(); ++i) {
    EXPECT_FALSE(failing[i].Written) << i;
    EXPECT_FALSE(failing[i].Recovered) << i;
    if (i > 0) {
      EXPECT_EQ(failing[i].NewError, QString()) << "reported again in pass " << i;
    }
  }
  EXPECT_EQ(ReadBytes(path_).size(), full + 5);

  // Recovered is true only on the pass that flushes the backlog; the pass after it reports a plain
  // write.
  const TAppendResult recovered = log.Append(path_, run.Next());
  EXPECT_TRUE(recovered.Written);
  EXPECT_TRUE(recovered.Recovered);
  EXPECT_TRUE(recovered.NewError.isEmpty());
  EXPECT_FALSE(recovered.Recreated);
  EXPECT_EQ(ReadBytes(path_), header_ + run.expected);  // in order, nothing lost, nothing twice
  EXPECT_EQ(log.PendingBytes(), 0);

  const TAppendResult after = log.Append(path_, run.Next());
  EXPECT_TRUE(after.Written);
  EXPECT_FALSE(after.Recovered);
  EXPECT_EQ(ReadBytes(path_), header_ + run.expected);
}

// Each recovery ends an episode, so a second failure is reported again rather than staying silent.
TEST_F(LogAppender, SecondEpisodeIsReportedAgain) {
  TLogAppender log;
  TRun run(2);
  for (int episode = 0; episode < 2; ++episode) {
    {
      // A limit equal to the current size leaves no room for any byte of the next pass.
      TFileSizeLimit limit(ReadBytes(path_).size());
      EXPECT_EQ(log.Append(path_, run.Next()).NewError, IoErrorText(EFBIG)) << episode;
      EXPECT_EQ(log.Append(path_, run.Next()).NewError, QString()) << episode;
    }
    EXPECT_TRUE(log.Append(path_, run.Next()).Recovered) << episode;
  }
  EXPECT_EQ(ReadBytes(path_), header_ + run.expected);
}

TEST_F(LogAppender, ReadOnlyLogForOrdinaryUsers) {
  // Root ignores the owner permission bits, so the denial could not be provoked.
  if (geteuid() == 0) GTEST_SKIP() << "root writes through permissions; the size limit test covers this";
  TLogAppender log;
  TRun run(2);
  ASSERT_TRUE(log.Append(path_, run.Next()).Written);
  ASSERT_TRUE(QFile::setPermissions(path_, QFileDevice::ReadOwner));
  EXPECT_EQ(log.Append(path_, run.Next()).NewError, QStringLiteral("File access denied"));
  EXPECT_EQ(log.Append(path_, run.Next()).NewError, QString());
  ASSERT_TRUE(QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_TRUE(log.Append(path_, run.Next()).Recovered);
  EXPECT_EQ(ReadBytes(path_), header_ + run.expected);
}

// Opening a FIFO for writing with no reader blocks by default, so Append must return with an error
// and keep all of the pass's bytes.
TEST_F(LogAppender, PipeWithoutReaderFailsInsteadOfBlocking) {
  const QString pipe = dir_.filePath(QStringLiteral("pipe.txt"));
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
  TLogAppender log;
  TRun run(2);
  const TAppendResult result = log.Append(pipe, run.Next());
  EXPECT_FALSE(result.Written);
  EXPECT_FALSE(result.NewError.isEmpty());
  EXPECT_EQ(log.PendingBytes(), run.expected.size());
}

// Writes to /dev/full fail with ENOSPC, which maps to "Disk full". All 50 passes stay in memory
// and are reported once.
TEST_F(LogAppender, FullDiskKeepsEveryReadingInMemory) {
  TLogAppender log;
  TRun run(9);
  int reports = 0;
  for (int pass = 0; pass < 50; ++pass) {
    const TAppendResult result = log.Append(QStringLiteral("/dev/full"), run.Next());
    EXPECT_FALSE(result.Written);
    if (!result.NewError.isEmpty()) {
      ++reports;
      EXPECT_EQ(result.NewError, QStringLiteral("Disk full"));
    }
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(log.PendingBytes(), run.expected.size());
  // Space again (here: another file) takes all of it at once.
  const TAppendResult result = log.Append(path_, run.Next());
  EXPECT_TRUE(result.Recovered);
  EXPECT_EQ(ReadBytes(path_), header_ + run.expected);
}

TEST_F(LogAppender, DirectoryInTheWayThenGone) {
  TLogAppender log;
  TRun run(4);
  // Six passes with 4 channels are row 0 complete plus channels 1 and 2 of row 1.
  for (int pass = 0; pass < 6; ++pass) ASSERT_TRUE(log.Append(path_, run.Next()).Written);  // mid-row 2
  const QByteArray before = run.expected;
  // Takes the bytes after the last CRLF as the head of the open row; the assertion checks that
  // they begin with row number 1 and a tab.
  const QByteArray rowHead = before.mid(before.lastIndexOf("\r\n") + 2);  // row 1 so far
  ASSERT_TRUE(rowHead.startsWith("1\t"));

  ASSERT_TRUE(QFile::remove(path_));
  // A directory at the log path gives EISDIR, shown as "File access denied".
  ASSERT_TRUE(QDir().mkdir(path_));
  const TAppendResult blocked = log.Append(path_, run.Next());
  EXPECT_FALSE(blocked.Written);
  EXPECT_EQ(blocked.NewError, QStringLiteral("File access denied"));
  EXPECT_EQ(log.Append(path_, run.Next()).NewError, QString());

  ASSERT_TRUE(QDir().rmdir(path_));
  const TAppendResult back = log.Append(path_, run.Next());
  EXPECT_TRUE(back.Written);
  EXPECT_TRUE(back.Recovered);
  // A recreated log repeats the open row from its start so that the row is whole in the new file.
  EXPECT_TRUE(back.Recreated);
  // A log again: the header, the row in progress from its start, and every kept piece.
  EXPECT_EQ(ReadBytes(path_), header_ + rowHead + run.expected.mid(before.size()));
}

// Five passes with 3 channels leave row 1 with 2 of its 3 values.
TEST_F(LogAppender, LogMovedAwayMidRowStartsANewLog) {
  TLogAppender log;
  TRun run(3);
  for (int pass = 0; pass < 5; ++pass) ASSERT_TRUE(log.Append(path_, run.Next()).Written);  // row 1: 2 of 3
  const QString moved = dir_.filePath(QStringLiteral("backup.txt"));
  ASSERT_TRUE(QFile::rename(path_, moved));
  const QByteArray before = run.expected;

  // No write failed here, so the file is recreated without reporting an error or a recovery.
  const TAppendResult result = log.Append(path_, run.Next());
  EXPECT_TRUE(result.Written);
  EXPECT_TRUE(result.Recreated);
  EXPECT_TRUE(result.NewError.isEmpty());
  EXPECT_FALSE(result.Recovered);
  EXPECT_EQ(ReadBytes(moved), header_ + before);  // the moved file is left alone
  const QByteArray rowHead = before.mid(before.lastIndexOf("\r\n") + 2);
  EXPECT_EQ(ReadBytes(path_), header_ + rowHead + run.expected.mid(before.size()));

  // Removed right after a row ended: the new log starts with the next row.
  ASSERT_TRUE(QFile::remove(path_));
  // The previous pass ended row 1, so the new log holds only the header and the passes after this
  // point.
  const QByteArray done = run.expected;
  EXPECT_TRUE(log.Append(path_, run.Next()).Recreated);
  EXPECT_EQ(ReadBytes(path_), header_ + run.expected.mid(done.size()));
}

TEST_F(LogAppender, ARowCutShortEndsBeforeTheNextAlsoInARecreatedLog) {
  TLogAppender log;
  TRun run(3);
  for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(log.Append(path_, run.Next()).Written);  // row 0: 2 of 3
  const QByteArray rowHead = run.expected;
  ASSERT_TRUE(QFile::remove(path_));

  // The channel count went down to 2 after channel 2: the next pass is channel 1 of row 1.
  TLogPass pass;
  // OpenRowEnd ends the unfinished row 0 with 'P' before row 1 starts; in the recreated log it
  // follows the kept row head.
  pass.OpenRowEnd = RowEnd('P');
  pass.RowStart = RowStart(1, At(2024, 3, 5, 10, 1, 0));
  pass.Value = ValueField("+0021.0");
  EXPECT_TRUE(log.Append(path_, pass).Recreated);
  EXPECT_EQ(ReadBytes(path_), header_ + rowHead + pass.OpenRowEnd + pass.RowStart + pass.Value);

  // Removed again: the new log begins with the row in progress, not with the end of the one before.
  ASSERT_TRUE(QFile::remove(path_));
  TLogPass next;
  next.Value = ValueField("+0022.0");
  next.RowEnd = RowEnd('N');
  EXPECT_TRUE(log.Append(path_, next).Recreated);
  // After the second removal, row 0 is closed, so only row 1's start and its values appear.
  EXPECT_EQ(ReadBytes(path_), header_ + pass.RowStart + pass.Value + next.Value + next.RowEnd);
}

// Removing the whole directory gives ENOENT, shown as "File not found". Once the directory is
// back, the file is recreated with the header, row 0's first value and every kept piece.
TEST_F(LogAppender, MissingDirectoryKeepsPiecesUntilItIsBack) {
  const QString sub = dir_.filePath(QStringLiteral("stick"));
  ASSERT_TRUE(QDir().mkdir(sub));
  const QString path = sub + QStringLiteral("/log.txt");
  ASSERT_EQ(CreateLog(path), QString());
  ASSERT_EQ(WriteHeader(path, At(2024, 3, 5, 9, 0, 0), QStringLiteral("56")), QString());
  TLogAppender log;
  TRun run(2);
  ASSERT_TRUE(log.Append(path, run.Next()).Written);
  ASSERT_TRUE(QDir(sub).removeRecursively());
  EXPECT_EQ(log.Append(path, run.Next()).NewError, QStringLiteral("File not found"));
  EXPECT_EQ(log.Append(path, run.Next()).NewError, QString());
  ASSERT_TRUE(QDir().mkdir(sub));
  const TAppendResult back = log.Append(path, run.Next());
  EXPECT_TRUE(back.Recovered);
  EXPECT_TRUE(back.Recreated);
  EXPECT_EQ(ReadBytes(path), header_ + run.expected);  // the first row was still in progress
}

TEST_F(LogAppender, KeptPiecesFollowSaveAs) {
  TLogAppender log;
  TRun run(3);
  ASSERT_TRUE(log.Append(path_, run.Next()).Written);
  const qint64 size = ReadBytes(path_).size();
  {
    // The second pass gets 3 bytes onto disk, and the rest of it and all of the third pass are
    // kept.
    TFileSizeLimit limit(size + 3);
    EXPECT_FALSE(log.Append(path_, run.Next()).Written);
    EXPECT_FALSE(log.Append(path_, run.Next()).Written);
  }
  const QByteArray old = ReadBytes(path_);
  ASSERT_EQ(old.size(), size + 3);
  // Suspended: the user saves the log under a new name; the kept pieces continue the copy.
  const QString saved = dir_.filePath(QStringLiteral("saved.txt"));
  ASSERT_EQ(CopyLog(path_, saved), QString());
  // The copy already holds those 3 bytes, so the kept remainder continues it; the file exists, so
  // it is not recreated.
  const TAppendResult result = log.Append(saved, run.Next());
  EXPECT_TRUE(result.Recovered);
  EXPECT_FALSE(result.Recreated);
  EXPECT_EQ(ReadBytes(saved), header_ + run.expected);
  EXPECT_EQ(ReadBytes(path_), old);  // the old file is not touched again

  // The copy's header is the one a recreated log gets.
  ASSERT_TRUE(QFile::remove(saved));
  // The header of a recreated log must match the fixture's header after the switch to the copy.
  EXPECT_TRUE(log.Append(saved, run.Next()).Recreated);
  EXPECT_TRUE(ReadBytes(saved).startsWith(header_));
}

// A log created without a header is recreated with only the row start and the kept pieces.
TEST_F(LogAppender, LogWithoutHeaderIsRecreatedWithoutOne) {
  const QString bare = dir_.filePath(QStringLiteral("bare.txt"));
  ASSERT_EQ(CreateLog(bare), QString());
  TLogAppender log;
  TRun run(2);
  ASSERT_TRUE(log.Append(bare, run.Next()).Written);
  ASSERT_TRUE(QFile::remove(bare));
  EXPECT_TRUE(log.Append(bare, run.Next()).Recreated);
  EXPECT_EQ(ReadBytes(bare), run.expected);
}

// A failed SaveLogAs records the target in SaveFileName but leaves LogFileName on the old file, so
// logging continues there and the target is never created. A successful one switches LogFileName,
// and later passes go only to the copy.
TEST(LogSaveAs, FailedCopyKeepsLoggingToTheOldFile) {
  QTemporaryDir dir;
  TLogFiles state;
  const QString old = dir.filePath(QString::fromLatin1(kDefaultLogName));
  state.LogFileName.Set(old);
  ASSERT_EQ(CreateLog(old), QString());
  ASSERT_EQ(WriteHeader(old, At(2024, 3, 5, 9, 0, 0), QStringLiteral("56")), QString());
  TLogAppender log;
  TRun run(2);
  ASSERT_TRUE(log.Append(state.LogFileName.Get(), run.Next()).Written);

  const QString target = dir.filePath(QStringLiteral("missing/saved.txt"));
  EXPECT_EQ(SaveLogAs(state, target), QStringLiteral("File not found"));
  EXPECT_EQ(state.LogFileName.Get(), old);
  EXPECT_EQ(state.SaveFileName, target);
  ASSERT_TRUE(log.Append(state.LogFileName.Get(), run.Next()).Written);
  EXPECT_TRUE(ReadBytes(old).endsWith(run.expected));
  EXPECT_FALSE(QFile::exists(target));

  const QString good = dir.filePath(QStringLiteral("saved.txt"));
  EXPECT_EQ(SaveLogAs(state, good), QString());
  EXPECT_EQ(state.LogFileName.Get(), good);
  const QByteArray oldBytes = ReadBytes(old);
  const qsizetype written = run.expected.size();
  ASSERT_TRUE(log.Append(state.LogFileName.Get(), run.Next()).Written);
  EXPECT_EQ(ReadBytes(old), oldBytes);
  // The copy starts with the old file's content, and only the passes after the switch are appended
  // to it.
  EXPECT_EQ(ReadBytes(good), oldBytes + run.expected.mid(written));
}

}  // namespace
