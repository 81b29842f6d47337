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

TLineReader::TStatus TLineReader::Next(QByteArray* line) {
  for (;;) {
    const char* data = buffer_.constData();
    const qsizetype size = buffer_.size();
    qsizetype i = start_ + scanned_;
    while (i < size && data[i] != '\r' && data[i] != '\n') ++i;
    if (i - start_ > maxLineBytes_) {
      error_ = LineTooLongText(lineNumber_ + 1);
      return lrError;
    }
    if (i < size) {
      if (data[i] == '\r' && i + 1 == size && !atEnd_) {
        // Only the byte after this CR tells CR LF from a lone CR: read on, then look again.
        scanned_ = i - start_;
        if (!Fill() && !error_.isEmpty()) return lrError;
        continue;
      }
      *line = buffer_.mid(start_, i - start_);
      start_ = (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ? i + 2 : i + 1;
      scanned_ = 0;
      ++lineNumber_;
      return lrLine;
    }
    scanned_ = size - start_;
    if (Fill()) continue;
    if (!error_.isEmpty()) return lrError;
    if (start_ < buffer_.size()) {  // the last line, without a line end
      *line = buffer_.mid(start_);
      start_ = buffer_.size();
      scanned_ = 0;
      ++lineNumber_;
      return lrLine;
    }
    return lrEnd;
  }
}
