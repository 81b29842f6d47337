/*
 * Wraps open, write, fdatasync and close so that each returns 0 or an errno and retries EINTR.
 * WriteFileWhole chains them in the order open, write all, sync, close, and reports the first
 * failure as text.
 */
#include "files/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>

#include "files/io_error.h"

int OpenFile(const QString& path, int flags, int* fd) {
  const QByteArray name = QFile::encodeName(path);
  for (;;) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec; the mode only counts when
    // the flags create the file.
    const int result = ::open(name.constData(), flags | O_CLOEXEC, 0666);
    if (result >= 0) {
      *fd = result;
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int WriteAll(int fd, const char* data, qsizetype size, qsizetype* written) {
  *written = 0;
  while (*written < size) {
    // Each pass writes from the first unwritten byte: after a short write of 3 of 10 bytes, the
    // next pass starts at byte 3 with 7 left.
    const ssize_t n = ::write(fd, data + *written, size_t(size - *written));
    if (n > 0) {
      *written += n;
    } else if (n == 0) {
      return EIO;  // a regular file never accepts nothing without saying why
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

int SyncFile(int fd) {
  for (;;) {
    if (::fdatasync(fd) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return 0;  // a kind of file that has nothing to sync
    return errno;
  }
}

int CloseFile(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

QString WriteFileWhole(const QString& path, int flags, const QByteArray& bytes) {
  int fd = -1;
  if (int e = OpenFile(path, flags, &fd)) return IoErrorText(e);
  qsizetype written = 0;
  int e = WriteAll(fd, bytes.constData(), bytes.size(), &written);
  if (!e) e = SyncFile(fd);
  // The file is closed after a write or sync error too, but the earlier error stays the one
  // reported.
  const int closeError = CloseFile(fd);
  if (!e) e = closeError;
  return e ? IoErrorText(e) : QString();
}
