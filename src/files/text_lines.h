#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Reads a text file line by line from any QIODevice, without ever holding more than one line and
// a read chunk. A line ends at CR LF (what the program writes), at LF (files edited on Linux) or at
// a lone CR (old Mac editors); the line end is not part of the line. The last line may lack its
// line end. A line longer than `maxLineBytes` is cut to its first `maxLineBytes` bytes: the rest is
// read past without being kept, so a damaged file cannot fill the memory.
class TLineReader {
 public:
  enum TStatus { lrLine, lrEnd, lrError };

  TLineReader(QIODevice& in, qsizetype maxLineBytes);

  // The next line into `*line`; lrEnd when the file has no more lines; lrError with ErrorText()
  // when the device fails.
  TStatus Next(QByteArray* line);
  QString ErrorText() const { return error_; }

 private:
  bool Fill();  // reads more; false at the end of the input or on an error (then error_ is set)
  // Hands out the line ending at `end`; the next one starts at `next`.
  void EndLine(QByteArray* line, qsizetype end, qsizetype next);

  QIODevice& in_;
  qsizetype maxLineBytes_;
  QByteArray buffer_;
  qsizetype start_ = 0;    // first byte of the current line in buffer_
  qsizetype scanned_ = 0;  // bytes from start_ already known to hold no line end
  bool atEnd_ = false;
  bool cut_ = false;  // the current line is longer than maxLineBytes_: kept_ holds its start
  QByteArray kept_;
  QString error_;
};
