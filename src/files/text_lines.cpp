#include "files/text_lines.h"

#include "frame/texts.h"

namespace {
constexpr qsizetype kChunk = 64 * 1024;
}

TLineReader::TLineReader(QIODevice& in, qsizetype maxLineBytes) : in_(in), maxLineBytes_(maxLineBytes) {}

bool TLineReader::Fill() {
  if (atEnd_ || !error_.isEmpty()) return false;
  if (start_ > 0) {  // drop the lines already handed out
    buffer_.remove(0, start_);
    start_ = 0;
  }
  const qsizetype old = buffer_.size();
  buffer_.resize(old + kChunk);
  const qint64 n = in_.read(buffer_.data() + old, kChunk);
  if (n < 0) {
    buffer_.resize(old);
    error_ = in_.errorString();
    if (error_.isEmpty()) error_ = ReadErrorText();
    return false;
  }
  buffer_.resize(old + qsizetype(n));
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  return true;
}

void TLineReader::EndLine(QByteArray* line, qsizetype end, qsizetype next) {
  *line = cut_ ? kept_ : buffer_.mid(start_, end - start_);
  start_ = next;
  scanned_ = 0;
  cut_ = false;
  kept_.clear();
}

TLineReader::TStatus TLineReader::Next(QByteArray* line) {
  for (;;) {
    const char* data = buffer_.constData();
    const qsizetype size = buffer_.size();
    qsizetype i = start_ + scanned_;
    while (i < size && data[i] != '\r' && data[i] != '\n') ++i;
    if (!cut_ && i - start_ > maxLineBytes_) {
      kept_ = buffer_.mid(start_, maxLineBytes_);
      cut_ = true;
    }
    if (cut_) {  // the bytes past the kept part are dropped as soon as they are read
      start_ = i;
      scanned_ = 0;
    }
    if (i < size) {
      if (data[i] == '\r' && i + 1 == size && !atEnd_) {
        // Only the byte after this CR tells CR LF from a lone CR: read on, then look again.
        scanned_ = i - start_;
        if (!Fill() && !error_.isEmpty()) return lrError;
        continue;
      }
      EndLine(line, i, (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ? i + 2 : i + 1);
      return lrLine;
    }
    scanned_ = size - start_;
    if (Fill()) continue;
    if (!error_.isEmpty()) return lrError;
    if (cut_ || start_ < buffer_.size()) {  // the last line, without a line end
      EndLine(line, buffer_.size(), buffer_.size());
      return lrLine;
    }
    return lrEnd;
  }
}
