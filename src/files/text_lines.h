#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Reads a text file line by line from any QIODevice, without ever holding more than one line and
// a read chunk. A line ends at CR LF (what the program writes), at LF (files edited on Linux) or at
// a lone CR (old Mac editors); the line end is not part of the line. The last line may lack its
// line end. A line longer than `maxLineBytes` stops the reading with an error instead of filling
// the memory with a damaged file.
class TLineReader {
 public:
  enum TStatus { lrLine, lrEnd, lrError };

  TLineReader(QIODevice& in, qsizetype maxLineBytes);

  // The next line into `*line`; lrEnd when the file has no more lines; lrError with ErrorText().
  TStatus Next(QByteArray* line);
  QString ErrorText() const { return error_; }
  int LineNumber() const { return lineNumber_; }  // lines handed out so far

 private:
  bool Fill();  // reads more; false at the end of the input or on an error (then error_ is set)

  QIODevice& in_;
  qsizetype maxLineBytes_;
  QByteArray buffer_;
  qsizetype start_ = 0;    // first byte of the current line in buffer_
  qsizetype scanned_ = 0;  // bytes from start_ already known to hold no line end
  bool atEnd_ = false;
  int lineNumber_ = 0;
  QString error_;
};
