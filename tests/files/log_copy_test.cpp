#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>

#include "files/io_error.h"
#include "files/log_file.h"
#include "test_files.h"

namespace {

const QByteArray kLog =
    "VRAXO - Temperature saving:  2024-03-05\r\nTemperature marker:  56  v.2.95\r\n\r\n"
    "0\t2024-03-05\t10:15:02\t+0021.4\t";  // saved in the middle of a row

class LogCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    from_ = dir_.filePath(QStringLiteral("talvek1.txt"));
    ASSERT_TRUE(WriteBytes(from_, kLog));
  }
  QTemporaryDir dir_;
  QString from_;
};

TEST_F(LogCopy, CopiesEveryByteAndReplacesTheTarget) {
  const QString to = dir_.filePath(QStringLiteral("run 5.txt"));
  EXPECT_EQ(CopyLog(from_, to), QString());
  EXPECT_EQ(ReadBytes(to), kLog);
  ASSERT_TRUE(WriteBytes(to, QByteArray(10000, 'o')));  // an older, longer file of that name
  EXPECT_EQ(CopyLog(from_, to), QString());
  EXPECT_EQ(ReadBytes(to), kLog);
  EXPECT_EQ(ReadBytes(from_), kLog);
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());

  const QString empty = dir_.filePath(QStringLiteral("empty.txt"));  // Save as before Connect
  ASSERT_EQ(CreateLog(empty), QString());
  EXPECT_EQ(CopyLog(empty, to), QString());
  EXPECT_EQ(ReadBytes(to), QByteArray());
}

TEST_F(LogCopy, OntoItselfChangesNothing) {
  const QString otherSpelling = dir_.path() + QStringLiteral("/./talvek1.txt");
  for (const QString& to : {from_, otherSpelling}) {
    EXPECT_EQ(CopyLog(from_, to), QString());
    EXPECT_EQ(ReadBytes(from_), kLog);
  }
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());
}

TEST_F(LogCopy, FailuresLeaveTheTargetAsItWas) {
  const QString to = dir_.filePath(QStringLiteral("saved.txt"));
  ASSERT_TRUE(WriteBytes(to, "previous"));
  const struct {
    QString from;
    QString to;
    QString error;
  } cases[] = {
      {dir_.filePath(QStringLiteral("removed.txt")), to, QStringLiteral("File not found")},
      {from_, dir_.filePath(QStringLiteral("no/saved.txt")), QStringLiteral("File not found")},
      {from_, dir_.path(), QStringLiteral("File access denied")},  // a directory of that name
  };
  for (const auto& c : cases) EXPECT_EQ(CopyLog(c.from, c.to), c.error) << c.to.toStdString();
  EXPECT_EQ(ReadBytes(to), "previous");
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());
}

TEST_F(LogCopy, CopyCutShortLeavesNoHalfFile) {
  const QString to = dir_.filePath(QStringLiteral("saved.txt"));
  ASSERT_TRUE(WriteBytes(to, "previous"));
  const QString fresh = dir_.filePath(QStringLiteral("fresh.txt"));
  QString error, freshError;
  {
    TFileSizeLimit limit(20);  // the copy fails after 20 bytes
    error = CopyLog(from_, to);
    freshError = CopyLog(from_, fresh);
  }
  EXPECT_EQ(error, IoErrorText(EFBIG));
  EXPECT_EQ(freshError, IoErrorText(EFBIG));
  EXPECT_EQ(ReadBytes(to), "previous");
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());
}

TEST_F(LogCopy, ReadOnlyTargetIsRefusedForOrdinaryUsers) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file; covered by the size limit test";
  const QString to = dir_.filePath(QStringLiteral("locked.txt"));
  ASSERT_TRUE(WriteBytes(to, "locked"));
  ASSERT_TRUE(QFile::setPermissions(to, QFileDevice::ReadOwner));
  EXPECT_EQ(CopyLog(from_, to), QStringLiteral("File access denied"));
  EXPECT_EQ(ReadBytes(to), "locked");
}

}  // namespace
