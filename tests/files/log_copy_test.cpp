/*
 * Checks CopyLog, which copies a log to a chosen path and returns an empty string on success or an
 * error text on failure. Before each test the fixture writes a log that ends mid-row into a fresh
 * temporary folder under kDefaultLogName. Each test copies that log onto a target: a new file, an
 * existing file, a link, a read-only file or an unwritable path. It then checks the bytes, the
 * error text, and that LeftoverParts reports nothing left in the folder. TOrdinaryUser drops
 * root's effective ids around a copy so permission checks apply, and TFileSizeLimit makes a write
 * fail part way through.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "files/io_error.h"
#include "files/log_file.h"
#include "test_files.h"

namespace {

// A header and one row that stops after its first value field, so the copy must keep a file that
// ends without a line end, byte for byte.
const QByteArray kLog =
    "VRAXO - Temperature saving:  2024-03-05\r\nTemperature marker:  56  v.2.95\r\n\r\n"
    "0\t2024-03-05\t10:15:02\t+0021.4\t";  // saved in the middle of a row

// Serves as both user id and group id, for the dropped identity and for the chown below.
constexpr uid_t kNobody = 65534;

// Gives the inode, mode and owner fields that the tests compare before and after a copy;
// QFile::encodeName turns the path into the local file name bytes the system call takes.
struct stat StatOf(const QString& path) {
  struct stat s {};
  ::stat(QFile::encodeName(path).constData(), &s);
  return s;
}

// Returns chmod's own result, 0 on success, so callers can ASSERT_EQ on it.
int ChangeMode(const QString& path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode);
}

// Root writes into any folder. While this lives, a test run by root is the user "nobody" for every
// permission check; run by another user, it stays that user.
class TOrdinaryUser {
 public:
  // The group is changed first: once the effective user is no longer root, setegid to another
  // group would be refused. root_ is true only if both calls succeed.
  TOrdinaryUser() {
    if (geteuid() == 0) root_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
  }
  ~TOrdinaryUser() {
    // Restores in the reverse order, user first, because only a root effective user may set the
    // group back to 0.
    if (root_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();  // the other tests need root back
  }
  // Not copyable, so exactly one object restores the ids when its scope ends.
  TOrdinaryUser(const TOrdinaryUser&) = delete;
  TOrdinaryUser& operator=(const TOrdinaryUser&) = delete;

 private:
  bool root_ = false;
};

// Each test gets its own temporary folder, which is removed when dir_ is destroyed, and from_
// already holds kLog.
class LogCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    from_ = dir_.filePath(QString::fromLatin1(kDefaultLogName));
    // ASSERT in SetUp stops the test at once if the source log cannot be written.
    ASSERT_TRUE(WriteBytes(from_, kLog));
  }
  QTemporaryDir dir_;
  QString from_;
};

// The second copy goes over a 10000-byte file, and the target must then equal kLog exactly, so an
// overwrite must cut the old tail rather than leave it after the new bytes.
TEST_F(LogCopy, CopiesEveryByteAndReplacesTheTarget) {
  const QString to = dir_.filePath(QStringLiteral("run 5.txt"));
  EXPECT_EQ(CopyLog(from_, to), QString());
  EXPECT_EQ(ReadBytes(to), kLog);
  ASSERT_TRUE(WriteBytes(to, QByteArray(10000, 'o')));  // an older, longer file of that name
  EXPECT_EQ(CopyLog(from_, to), QString());
  EXPECT_EQ(ReadBytes(to), kLog);
  EXPECT_EQ(ReadBytes(from_), kLog);
  // After successful copies, LeftoverParts must find nothing extra in the folder.
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());

  const QString empty = dir_.filePath(QStringLiteral("empty.txt"));  // Save as before Connect
  ASSERT_EQ(CreateLog(empty), QString());
  // A zero-byte log gives a zero-byte target, even over the kLog written there just before.
  EXPECT_EQ(CopyLog(empty, to), QString());
  EXPECT_EQ(ReadBytes(to), QByteArray());
}

// Copying onto the same path, and onto the same file spelled with a /./ segment, must leave the
// source bytes intact; a copy that emptied the target before reading would wipe the source.
TEST_F(LogCopy, OntoItselfChangesNothing) {
  const QString otherSpelling = dir_.path() + QStringLiteral("/./talvek1.txt");
  for (const QString& to : {from_, otherSpelling}) {
    EXPECT_EQ(CopyLog(from_, to), QString());
    EXPECT_EQ(ReadBytes(from_), kLog);
  }
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());
}

// A missing source, a missing target folder and a target that is a directory each give their error
// text, and the existing saved.txt must still hold "previous" afterwards.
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
  // The target path is streamed into a failing expectation so the report shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(CopyLog(c.from, c.to), c.error) << c.to.toStdString();
  EXPECT_EQ(ReadBytes(to), "previous");
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());
}

// kLog is longer than 20 bytes, so both copies hit the limit. The existing target must keep
// "previous" and the new target must not exist at all.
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
  // EFBIG is the system's file-too-large error; the limit has already been lifted by leaving the
  // block above.
  EXPECT_EQ(error, IoErrorText(EFBIG));
  EXPECT_EQ(freshError, IoErrorText(EFBIG));
  EXPECT_EQ(ReadBytes(to), "previous");
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());
}

// Root's writes ignore the file mode, so the case is skipped there. Otherwise the owner-read-only
// file must be refused and keep "locked".
TEST_F(LogCopy, ReadOnlyTargetIsRefusedForOrdinaryUsers) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file; covered by the size limit test";
  const QString to = dir_.filePath(QStringLiteral("locked.txt"));
  ASSERT_TRUE(WriteBytes(to, "locked"));
  ASSERT_TRUE(QFile::setPermissions(to, QFileDevice::ReadOwner));
  EXPECT_EQ(CopyLog(from_, to), QStringLiteral("File access denied"));
  EXPECT_EQ(ReadBytes(to), "locked");
}

// Four targets: a symlink to an existing file, a symlink to a file not yet made, a file with a
// second hard link, and a 0640 file (owned by nobody when run as root). After each copy the links
// must point where they did and the bytes must reach the file behind them. A new file renamed over
// the name would have replaced the symlink and split the hard link.
TEST_F(LogCopy, LinksModeAndOwnerStayAsAnOverwriteLeavesThem) {
  const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkdir(elsewhere));
  const QString pointed = elsewhere + QStringLiteral("/real.txt");
  ASSERT_TRUE(WriteBytes(pointed, "old content"));
  const QString link = dir_.filePath(QStringLiteral("link.txt"));
  // The link target is relative, resolved from dir_, so it reaches elsewhere/real.txt.
  ASSERT_EQ(::symlink("elsewhere/real.txt", QFile::encodeName(link).constData()), 0);
  const QString dangling = dir_.filePath(QStringLiteral("dangling.txt"));  // points to no file yet
  ASSERT_EQ(::symlink("elsewhere/new.txt", QFile::encodeName(dangling).constData()), 0);
  const QString named = dir_.filePath(QStringLiteral("named.txt"));
  const QString otherName = elsewhere + QStringLiteral("/other name.txt");
  ASSERT_TRUE(WriteBytes(named, "old content"));
  ASSERT_EQ(::link(QFile::encodeName(named).constData(), QFile::encodeName(otherName).constData()), 0);
  const QString owned = dir_.filePath(QStringLiteral("owned.txt"));
  ASSERT_TRUE(WriteBytes(owned, "old content"));
  ASSERT_EQ(ChangeMode(owned, 0640), 0);
  if (geteuid() == 0) {  // only root may give a file away
    ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), kNobody, kNobody), 0);
  }
  const struct stat ownedBefore = StatOf(owned);

  for (const QString& to : {link, dangling, named, owned})
    EXPECT_EQ(CopyLog(from_, to), QString()) << to.toStdString();

  // symLinkTarget gives the absolute path the link resolves to, which is compared with pointed.
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), pointed);
  EXPECT_EQ(ReadBytes(pointed), kLog);
  EXPECT_EQ(QFileInfo(dangling).symLinkTarget(), elsewhere + QStringLiteral("/new.txt"));
  EXPECT_EQ(ReadBytes(elsewhere + QStringLiteral("/new.txt")), kLog);
  // Same inode for both names: the hard link still joins one file.
  EXPECT_EQ(StatOf(named).st_ino, StatOf(otherName).st_ino);
  EXPECT_EQ(ReadBytes(otherName), kLog);
  const struct stat ownedAfter = StatOf(owned);
  // When not run as root, owner and group stay the test user's and must not change either.
  EXPECT_EQ(ownedAfter.st_mode, ownedBefore.st_mode);
  EXPECT_EQ(ownedAfter.st_uid, ownedBefore.st_uid);
  EXPECT_EQ(ownedAfter.st_gid, ownedBefore.st_gid);
  EXPECT_EQ(ReadBytes(owned), kLog);
  EXPECT_EQ(LeftoverParts(dir_.path()), QStringList());
  EXPECT_EQ(LeftoverParts(elsewhere), QStringList());
}

// Runs each case as an ordinary user (nobody under root). A 0555 folder forbids new files, so a
// writable target must be overwritten in place. A 20-byte limit must be detected before the target
// changes. A read-only file in a writable folder must be refused rather than replaced.
TEST_F(LogCopy, AsAnOrdinaryUserWhatMayBeWrittenIsWritten) {
  const struct {
    const char* folder;
    mode_t folderMode;
    mode_t fileMode;
    QByteArray before;
    rlim_t sizeLimit;  // 0: none
    QString error;
    QByteArray after;
  } cases[] = {
      // A writable file in a folder that refuses new files is written in place, cut to the copy.
      {"closed", 0555, 0666, QByteArray(10000, 'o'), 0, QString(), kLog},
      // No room for the copy: found before a byte of the file changes.
      {"closed and full", 0555, 0666, "previous", 20, IoErrorText(EFBIG), "previous"},
      // A file the user may not write stays, although the folder would let it be replaced.
      {"open", 0777, 0444, "locked", 0, QStringLiteral("File access denied"), "locked"},
  };
  // Lets nobody pass through dir_ and read from_.
  ASSERT_EQ(ChangeMode(dir_.path(), 0755), 0);
  ASSERT_EQ(ChangeMode(from_, 0644), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const QString folder = dir_.filePath(QString::fromLatin1(c.folder));
    const QString to = folder + QStringLiteral("/saved.txt");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(WriteBytes(to, c.before));
    ASSERT_EQ(ChangeMode(to, c.fileMode), 0);
    // The folder is closed only after saved.txt exists, since a 0555 folder refuses new files to a
    // non-root user.
    ASSERT_EQ(ChangeMode(folder, c.folderMode), 0);
    QString error;
    {
      // Identity and limit change only around the copy, so setup and checks run with the test's
      // own rights; the limit, declared later, is destroyed before the identity is restored.
      TOrdinaryUser user;
      std::optional<TFileSizeLimit> limit;
      if (c.sizeLimit) limit.emplace(c.sizeLimit);
      error = CopyLog(from_, to);
    }
    // Reopened so the folder's contents can be removed along with the temporary folder.
    ASSERT_EQ(ChangeMode(folder, 0755), 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(ReadBytes(to), c.after);
    // The low twelve mode bits must equal the mode set before, so no case swapped the file for one
    // with a default mode.
    EXPECT_EQ(StatOf(to).st_mode & 07777, c.fileMode);
    EXPECT_EQ(LeftoverParts(folder), QStringList());
  }
}

}  // namespace
