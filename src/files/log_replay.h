#pragma once

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

// Reading a saved measurement log back for the chart (the File menu's Open). The log's layout is
// in log_file.h; the reader goes by columns, as the program always has:
//   - every line is read as its first kReplayLineChars characters, the rest is skipped;
//   - line 1: the date text is columns 30..39; line 2: the process temperature text from column
//     22; line 3 is skipped; every further line is a row;
//   - a row's first tab stands in column T = 2..5, else T counts as 6; its time is the 8
//     characters from column T + 12, a time of day H:M:S (a row whose time is no time of day ends
//     the replay with "'<the 8 characters>' is not a valid time"); a time earlier than the row
//     before begins a new day, so x = days + time of day keeps growing;
//   - "P" or "K" anywhere in columns 17..101 places the Start or Stop line at the row's x;
//   - value field k = 1..9 has its sign in column T + 21 + 8(k - 1) and 6 characters of number
//     after it (read with ReadDecimal); only "+" and "-" give a point, anything else (the "?" of a
//     meter that did not answer, a process letter, the end of the line) gives none.
// Lines end at CR LF as the program writes them; a lone LF or a lone CR ends a line too, so a log
// that passed through an editor or a file transfer that changed its line ends replays the same.
// A file that ends inside the header reads the missing header lines as empty, as a text file
// read past its end gives empty lines. The bytes are 8-bit text in the log's code page; no input
// makes the reader fail otherwise, take memory beyond one line of 105 characters and one run of
// rows, or slow down.

inline constexpr std::size_t kReplayLineChars = 105;

// One row for the chart: the points of the fields that give one.
struct TReplayRow {
  static constexpr double kNoPoint = std::numeric_limits<double>::quiet_NaN();
  double X = 0;         // days counted + time of day
  unsigned Fields = 0;  // bit k - 1 set: field k gives the point (X, Y[k - 1])
  // kNoPoint for the fields not in Fields, so that a line can take its y values straight from an
  // array of rows and leave out the non-finite ones.
  std::array<double, 9> Y{kNoPoint, kNoPoint, kNoPoint, kNoPoint, kNoPoint,
                          kNoPoint, kNoPoint, kNoPoint, kNoPoint};
};

// Receives each row as soon as it is read.
using TReplayRowSink = std::function<void(const TReplayRow&)>;

// Consecutive rows by columns, the way the chart stores them: a line takes its points straight
// from X and its own Y column, in order, with no copy of a long log in between.
struct TReplayRun {
  static constexpr std::size_t kCapacity = 2048;  // about 170 KB: stays in the second-level cache
  std::size_t Rows = 0;
  // Each column is a cache line longer than it needs to be, so that row i of the eleven columns
  // falls into different sets of the cache rather than all into one (they would be 16 KB apart).
  static constexpr std::size_t kPadded = kCapacity + 8;
  std::array<double, kPadded> X;
  std::array<unsigned, kPadded + 8> Fields;      // as TReplayRow::Fields
  std::array<std::array<double, kPadded>, 9> Y;  // Y[k - 1][i]: field k of row i, or kNoPoint
};

// An empty run. Its columns are left uninitialised: rows are written before they are read, and
// clearing 170 KB for every run would cost more than filling it.
std::unique_ptr<TReplayRun> NewReplayRun();

// Row i of a run.
TReplayRow RowOf(const TReplayRun& run, std::size_t i);

// Receives a full run, and the last one when the replay ends. It may take the run and leave an
// empty one (or none) in its place, so that runs can be handed on without copying.
using TReplayRunTaker = std::function<void(std::unique_ptr<TReplayRun>& run)>;

struct TReplayResult {
  bool Opened = false;             // ReplayLogFile: the file opened and could be read; else Error says why
  int HeaderLines = 0;             // header lines handled (3 unless reading failed inside the header)
  QString DateText;                // columns 30..39 of line 1 (fewer when the line is shorter)
  QString ProcessTemperature;      // the process temperature text of line 2, see ProcessTemperatureText
  long long RowLines = 0;          // lines handled as rows, the one that ended the replay included
  long long Rows = 0;              // rows whose time was read: their points have gone to the sink
  std::optional<double> StartX;    // x of the last row with a "P"
  std::optional<double> StopX;     // x of the last row with a "K"
  std::optional<int> MarkerState;  // msStarted when the last process letter read was "P", msStopped for "K"
  QString Error;                   // the bad time or the file error that ended the replay; "" if none
};

// The process temperature text of header line 2 (at most kReplayLineChars characters): the text
// from column 22 up to the closing "  v.2.95" when the line ends with it, whatever its length;
// otherwise columns 22..25 without trailing blanks. So "56" stays "56" (not "56" and two blanks),
// and "1234.5" is not cut to "1234".
QString ProcessTemperatureText(QByteArrayView line2);

// The reader over bytes arriving in pieces of any size (a piece may end anywhere, inside a CR LF
// too). Holds at most one line's first 105 characters and one run of rows between pieces.
class TReplayParser {
 public:
  // Each row goes to `sink` as soon as it is read.
  explicit TReplayParser(TReplayRowSink sink);
  // Rows are gathered into runs; a run goes to `taker` when it is full, when a bad time ends the
  // replay, and at Finish or Flush.
  explicit TReplayParser(TReplayRunTaker taker);

  // The next bytes of the file. False once a bad time has ended the replay; later bytes are
  // ignored.
  bool Feed(const char* data, std::size_t size);
  // The end of the file: a last line without a line end is handled, missing header lines count
  // as empty ones, and the rows held in a run are handed over.
  void Finish();
  // Hands over the rows held in a run, for a replay that ends early (a read error).
  void Flush();

  const TReplayResult& Result() const { return result_; }

 private:
  // n <= kReplayLineChars; `letters` false: no "P" or "K" in the line (true when not known)
  void Line(const char* p, std::size_t n, bool letters);
  void Row(const char* p, std::size_t n, bool letters);
  void Keep(const char* p, std::size_t n);  // a line continued in the next piece

  TReplayRowSink sink_;
  TReplayRunTaker taker_;
  std::unique_ptr<TReplayRun> run_;
  TReplayResult result_;
  long long lines_ = 0;
  long long days_ = 0;
  double x_ = 0;
  bool stopped_ = false;
  bool skipLf_ = false;  // the last piece ended in a CR: an LF first in the next one belongs to it
  std::array<char, kReplayLineChars> carry_{};
  std::size_t carried_ = 0;  // characters kept of the open line; 0: no line is open
};

// A whole log held in memory.
TReplayResult ReplayLog(QByteArrayView bytes, const TReplayRowSink& sink);

// Reads the log file `path` piece by piece. Only a regular file is read (a directory, a pipe or a
// device gives "File access denied"). When the file cannot be opened or its first read fails,
// the result has Opened false and the error, and neither `begin` nor `sink` is called; otherwise
// `begin` is called once before the first row, then the rows go to `sink`. A read error later on
// ends the replay with the error text; what was read stays in the result.
TReplayResult ReplayLogFile(const QString& path, const std::function<void()>& begin,
                            const TReplayRowSink& sink);
// The same, the rows in runs.
TReplayResult ReplayLogFileInRuns(const QString& path, const std::function<void()>& begin,
                                  const TReplayRunTaker& taker);
