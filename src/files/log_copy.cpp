// Save as: the copy of the log under a new name.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

#include "files/io_error.h"
#include "files/log_file.h"
#include "files/posix_file.h"
#include "frame/logger_state.h"

namespace {

// Not an error number: the copy cannot take the target's place and must be written into it.
constexpr int kWriteInPlace = -1;

bool SameFile(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Copies every byte of `source` into `target` from their current positions; 0 or the error number.
// `*copied` receives the count written.
int CopyBytes(int source, int target, off_t* copied) {
  char buffer[64 * 1024];
  *copied = 0;
  for (;;) {
    const ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    qsizetype written = 0;
    const int e = WriteAll(target, buffer, n, &written);
    *copied += written;
    if (e) return e;
  }
}

// The name of the file that `to` stands for: symbolic links followed, also a last one that points
// to nothing yet (writing through it creates the file it points to). 0 or the error number.
int FollowLinks(const QString& to, QString* file) {
  QByteArray path = QFile::encodeName(to);
  for (int depth = 0; depth < 40; ++depth) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), target, sizeof target);
    if (n < 0) {  // not a link, or not there: opening the name tells what is wrong with it
      *file = QFile::decodeName(path);
      return 0;
    }
    QByteArray next(target, n);
    const qsizetype slash = path.lastIndexOf('/');
    if (!next.startsWith('/') && slash >= 0) next.prepend(path.left(slash + 1));
    path = next;
  }
  return ELOOP;
}

// A new file beside `to`, under a name nobody else uses; 0 or the error number.
int CreateTemporary(const QString& to, QString* name, int* fd) {
  const QFileInfo target(to);
  for (int attempt = 0;; ++attempt) {
    // Short, so that a target name near the length limit still leaves room for it.
    *name =
        target.dir().filePath(QStringLiteral(".thermolog-%1.part")
                                  .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    const int e = OpenFile(*name, O_WRONLY | O_CREAT | O_EXCL, fd);
    if (e != EEXIST || attempt == 10) return e;
  }
}

void SyncDirectoryOf(const QString& path) {
  int fd = -1;
  if (OpenFile(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY, &fd) == 0) {
    SyncFile(fd);  // the rename survives a power loss; failing here loses nothing already copied
    CloseFile(fd);
  }
}

// Gives the new file the owner and mode of the one it replaces; false when it cannot.
bool TakeOverOwnerAndMode(int fd, const struct stat& existing) {
  struct stat created {};
  if (::fstat(fd, &created) != 0) return false;
  if ((created.st_uid != existing.st_uid || created.st_gid != existing.st_gid) &&
      ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
    return false;
  return ::fchmod(fd, existing.st_mode & 07777) == 0;  // after fchown, which clears set-id bits
}

// The copy is made under a temporary name beside `file` and renamed over it when complete.
// `existing` is the file it replaces, or null. 0, the error number, or kWriteInPlace when an
// existing file cannot be replaced without losing what an overwrite keeps.
int ReplaceWithCopy(int source, const QString& file, const struct stat* existing) {
  QString temporary;
  int target = -1;
  if (int e = CreateTemporary(file, &temporary, &target)) return existing ? kWriteInPlace : e;
  const QByteArray temporaryName = QFile::encodeName(temporary);
  if (existing && !TakeOverOwnerAndMode(target, *existing)) {
    CloseFile(target);
    ::unlink(temporaryName.constData());
    return kWriteInPlace;
  }
  off_t copied = 0;
  int e = CopyBytes(source, target, &copied);
  if (!e) e = SyncFile(target);
  const int closeError = CloseFile(target);
  if (!e) e = closeError;
  if (!e && ::rename(temporaryName.constData(), QFile::encodeName(file).constData()) != 0) e = errno;
  if (e) {
    ::unlink(temporaryName.constData());
    return e;
  }
  SyncDirectoryOf(file);
  return 0;
}

// Room for `size` bytes, so that a full disk or a file size limit is met before a byte changes.
int Reserve(int fd, off_t size) {
  for (;;) {
    if (::fallocate(fd, 0, 0, size) == 0) return 0;
    if (errno == EINTR) continue;
    return errno == EOPNOTSUPP ? 0 : errno;  // such a file system finds out while writing
  }
}

// Writes the copy into the existing `file` itself, as a plain overwrite does. 0 or the error number.
int CopyInto(int source, const QString& file) {
  int target = -1;
  // Not blocking: a pipe without a reader under the name is refused rather than waited for.
  if (int e = OpenFile(file, O_WRONLY | O_NONBLOCK, &target)) return e;
  struct stat before {
  }, from{};
  int e = ::fstat(target, &before) == 0 && ::fstat(source, &from) == 0 ? 0 : errno;
  const bool regular = S_ISREG(before.st_mode);
  if (!e && regular && from.st_size > before.st_size) {
    e = Reserve(target, from.st_size);
    // A reservation cut short may have grown the file; the error already in hand is the one told.
    if (e) static_cast<void>(::ftruncate(target, before.st_size) == 0);
  }
  off_t copied = 0;
  if (!e) e = CopyBytes(source, target, &copied);
  if (!e && regular && ::ftruncate(target, copied) != 0) e = errno;
  if (!e) e = SyncFile(target);
  const int closeError = CloseFile(target);
  return e ? e : closeError;
}

int CopyOpenLog(int source, const QString& from, const QString& to) {
  if (SameFile(from, to)) return 0;  // saved under its own name: the content stays as it is
  QString file;
  if (int e = FollowLinks(to, &file)) return e;
  const QByteArray name = QFile::encodeName(file);
  struct stat existing {};
  if (::stat(name.constData(), &existing) != 0) return ReplaceWithCopy(source, file, nullptr);
  // What may not be overwritten stays. The effective user decides, as for the writing itself.
  if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0) return errno;
  if (S_ISREG(existing.st_mode) && existing.st_nlink == 1) {
    const int e = ReplaceWithCopy(source, file, &existing);
    if (e != kWriteInPlace) return e;
  }
  return CopyInto(source, file);
}

}  // namespace

QString CopyLog(const QString& from, const QString& to) {
  int source = -1;
  if (int e = OpenFile(from, O_RDONLY, &source)) return IoErrorText(e);
  const int e = CopyOpenLog(source, from, to);
  CloseFile(source);
  return e ? IoErrorText(e) : QString();
}

QString SaveLogAs(TLogFiles& files, const QString& to) {
  files.SaveFileName = to;
  const QString error = CopyLog(files.LogFileName.Get(), to);
  if (error.isEmpty()) files.LogFileName.Set(to);
  return error;
}
