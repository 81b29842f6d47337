#pragma once

#include <sys/resource.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>

#include "frame/date_time.h"

// Small helpers shared by the files tests: whole-file reads and writes, and real write failures.

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<cannot open>");
  return f.readAll();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline double At(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return ToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}

// Files beginning with "." and ending in ".part" are Save as copies in progress.
inline QStringList LeftoverParts(const QString& dir) {
  return QDir(dir).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

// A real write failure that works also for root (who writes through chmod): while it lives, no
// file of this process may grow beyond `bytes`; a write across the limit is cut short, the next
// one fails with EFBIG. SIGXFSZ is ignored meanwhile, so the failure is an error, not a kill.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};
