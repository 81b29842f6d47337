// Save as: the copy of the log under a new name.
#include <fcntl.h>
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

bool SameFile(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Copies every byte of `source` into `target`; 0 or the error number.
int CopyBytes(int source, int target) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    qsizetype written = 0;
    if (int e = WriteAll(target, buffer, n, &written)) return e;
  }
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

}  // namespace

QString CopyLog(const QString& from, const QString& to) {
  int source = -1;
  if (int e = OpenFile(from, O_RDONLY, &source)) return IoErrorText(e);
  if (SameFile(from, to)) {  // saved under its own name: the content stays as it is
    CloseFile(source);
    return QString();
  }
  const QByteArray targetName = QFile::encodeName(to);
  if (::access(targetName.constData(), F_OK) == 0 && ::access(targetName.constData(), W_OK) != 0) {
    const int e = errno;
    CloseFile(source);
    return IoErrorText(e);
  }

  QString temporary;
  int target = -1;
  if (int e = CreateTemporary(to, &temporary, &target)) {
    CloseFile(source);
    return IoErrorText(e);
  }
  int e = CopyBytes(source, target);
  if (!e) e = SyncFile(target);
  const int closeError = CloseFile(target);
  if (!e) e = closeError;
  CloseFile(source);
  if (!e && ::rename(QFile::encodeName(temporary).constData(), targetName.constData()) != 0) e = errno;
  if (e) {
    ::unlink(QFile::encodeName(temporary).constData());
    return IoErrorText(e);
  }
  SyncDirectoryOf(to);
  return QString();
}

QString SaveLogAs(TLoggerState& state, const QString& to) {
  state.SaveFileName = to;
  const QString error = CopyLog(state.LogFileName.Get(), to);
  if (error.isEmpty()) state.LogFileName.Set(to);
  return error;
}
