#include "files/log_appender.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/io_error.h"
#include "files/posix_file.h"

namespace {

constexpr qsizetype kMostHeaderBytes = 64 * 1024;

// The header lines at the start of `head`: two lines, then an empty line, the first one a title
// of the log. Empty when the file does not start that way.
QByteArray HeaderIn(const QByteArray& head) {
  if (!head.startsWith("VRAXO - ")) return {};
  const qsizetype first = head.indexOf("\r\n");
  if (first < 0) return {};
  const qsizetype second = head.indexOf("\r\n", first + 2);
  if (second < 0 || head.mid(second + 2, 2) != "\r\n") return {};
  return head.left(second + 4);
}

}  // namespace

TLogAppender::TLogAppender(bool syncToDisk) : syncToDisk_(syncToDisk), restartPoints_{0} {}

void TLogAppender::LearnHeader(const QString& path) {
  headerPath_ = path;
  int fd = -1;
  if (OpenFile(path, O_RDONLY | O_NONBLOCK, &fd) != 0) return;
  QByteArray head(kMostHeaderBytes, '\0');
  qsizetype got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, size_t(head.size() - got));
    if (n > 0) {
      got += n;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  CloseFile(fd);
  head.truncate(got);
  const QByteArray header = HeaderIn(head);
  if (!header.isEmpty()) header_ = header;  // a file without one keeps the header known so far
}

qsizetype TLogAppender::RestartPoint() const {
  const auto after = std::upper_bound(restartPoints_.begin(), restartPoints_.end(), sent_);
  return after == restartPoints_.begin() ? sent_ : *(after - 1);
}

void TLogAppender::Forget() {
  const qsizetype cut = RestartPoint();
  if (cut == 0) return;
  kept_.remove(0, cut);
  sent_ -= cut;
  std::vector<qsizetype> points;
  for (qsizetype p : restartPoints_)
    if (p >= cut) points.push_back(p - cut);
  restartPoints_ = std::move(points);
}

TAppendResult TLogAppender::Append(const QString& path, const TLogPass& pass) {
  if (!pass.OpenRowEnd.isEmpty()) {
    kept_.append(pass.OpenRowEnd);
    restartPoints_.push_back(kept_.size());
  }
  if (!pass.RowStart.isEmpty()) {
    restartPoints_.push_back(kept_.size());
    kept_.append(pass.RowStart);
  }
  kept_.append(pass.Value);
  if (!pass.RowEnd.isEmpty()) {
    kept_.append(pass.RowEnd);
    restartPoints_.push_back(kept_.size());
  }

  TAppendResult result;
  int fd = -1;
  int e = OpenFile(path, O_WRONLY | O_APPEND | O_NONBLOCK, &fd);
  if (e == ENOENT) {
    // Gone: start a new file (O_EXCL, so a file that appeared meanwhile is appended to instead).
    e = OpenFile(path, O_WRONLY | O_APPEND | O_NONBLOCK | O_CREAT | O_EXCL, &fd);
    if (e == 0) {
      const qsizetype restart = RestartPoint();
      prefix_ = header_ + kept_.mid(restart, sent_ - restart);
      prefixSent_ = 0;
      headerPath_ = path;
      result.Recreated = true;
    } else if (e == EEXIST) {
      e = OpenFile(path, O_WRONLY | O_APPEND | O_NONBLOCK, &fd);
    }
  }
  if (e == 0) {
    if (path != headerPath_) LearnHeader(path);
    qsizetype written = 0;
    if (prefixSent_ < prefix_.size()) {
      e = WriteAll(fd, prefix_.constData() + prefixSent_, prefix_.size() - prefixSent_, &written);
      prefixSent_ += written;
      if (prefixSent_ == prefix_.size()) {
        prefix_.clear();
        prefixSent_ = 0;
      }
    }
    if (e == 0) {
      e = WriteAll(fd, kept_.constData() + sent_, kept_.size() - sent_, &written);
      sent_ += written;
    }
    // Bytes handed to the system count as written even when the sync or the close fails: writing
    // them again would double them in the file.
    if (e == 0 && syncToDisk_) e = SyncFile(fd);
    const int closeError = CloseFile(fd);
    if (e == 0) e = closeError;
  }
  Forget();

  const bool wasFailing = failing_.load();
  result.Written = e == 0;
  if (e != 0 && !wasFailing) result.NewError = IoErrorText(e);
  result.Recovered = e == 0 && wasFailing;
  failing_.store(e != 0);
  pendingBytes_.store(qint64(prefix_.size() - prefixSent_ + kept_.size() - sent_));
  return result;
}
