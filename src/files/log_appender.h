#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <vector>

// The pieces one pass of the measurement loop adds to the log (log_file.h gives their bytes).
// Written in the order OpenRowEnd, RowStart, Value, RowEnd.
struct TLogPass {
  QByteArray RowStart;  // RowStart(...) in the pass for channel 1, else empty
  QByteArray Value;     // ValueField(...) or PlaceholderField()
  QByteArray RowEnd;    // RowEnd(letter) in the pass for the last channel of the row, else empty
  // RowEnd(letter) of a row the channel count cut short (lowered below the channel due), so that
  // the row ends before the next one starts; else empty
  QByteArray OpenRowEnd{};
};

struct TAppendResult {
  bool Written = false;    // everything kept so far, this pass included, reached the file
  QString NewError;        // the error text, only in the pass that starts an episode of failure
  bool Recovered = false;  // this pass ended an episode: the pieces kept meanwhile are written
  bool Recreated = false;  // the log was missing and was started anew (see TLogAppender)
};

// Writes the log pass by pass: each Append opens the file for appending, writes, flushes it to the
// disk and closes it, so the file is complete on disk after every pass and other programs may copy
// it in between.
//
// A pass that cannot write (file locked away, disk full, file-size limit, a directory in the way)
// neither stops measuring nor loses a reading: the bytes that did not reach the file are kept in
// memory, in order, and written first by the next pass that can write. A short write is continued
// where it stopped, so no byte is doubled or dropped. The error is reported once per episode of
// failure, and the end of the episode once. Kept bytes cost memory only while failing, and little:
// at most some 70 kB an hour (one channel, no measuring period), 1.6 MB a day.
//
// When the log file is missing (removed or moved away while measuring), the next pass creates it
// anew and starts it like a log: the header lines the file had (or the one given to KnowHeader),
// then the row in progress from its row start (its first fields went with the old file), then the
// kept pieces. The new file can be replayed like any log. When only the directory is gone, the
// pieces are kept until it is back.
//
// A pipe without a reader under the log's name fails the pass instead of blocking it.
// The path is given with every pass: after Save as the kept pieces continue the copy.
// Used by the measurement thread only; PendingBytes and Failing may be read from any thread.
class TLogAppender {
 public:
  explicit TLogAppender(bool syncToDisk = true);

  TAppendResult Append(const QString& path, const TLogPass& pass);

  // The header written when the instrument was found: a log that is gone by the first pass is
  // recreated with it. A log found with a header of its own gives that one instead.
  void KnowHeader(const QByteArray& header) { header_ = header; }

  qint64 PendingBytes() const { return pendingBytes_.load(); }  // bytes not yet in the file
  bool Failing() const { return failing_.load(); }

 private:
  void LearnHeader(const QString& path);
  qsizetype RestartPoint() const;  // latest point of kept_ at which a new file may begin
  void Forget();                   // drops the bytes no new file will need

  bool syncToDisk_;
  QByteArray kept_;                       // bytes from the latest restart point on
  qsizetype sent_ = 0;                    // bytes of kept_ that reached the file
  std::vector<qsizetype> restartPoints_;  // offsets in kept_ where a row starts or ended
  QByteArray prefix_;                     // header and row head still to go into a recreated file
  qsizetype prefixSent_ = 0;
  QByteArray header_;
  QString headerPath_;  // the file the header was learnt from
  // Mirrors for other threads; written only by the measurement thread.
  std::atomic<qint64> pendingBytes_{0};
  std::atomic<bool> failing_{false};
};
