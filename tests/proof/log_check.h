#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Checks a measurement log as a run that may have been cut off at any moment must leave it: empty
// (the run ended before Connect), or the three header lines of the edition followed by complete
// rows, the last of which may be unfinished; and the whole replays through the program's reader.
//
// A complete row: row number (decimal, no leading zero; equal to the row before or one more, the
// first one 0), date yyyy-MM-dd, time HH:mm:ss, `channels` value fields, the process letter P, K or
// N, then CR LF; fields separated by single tabs. A value field is seven characters, a sign and
// dddd.d or the placeholder "?0000.0" (strict), or up to seven characters that are no control
// characters (lenient: a meter's garbage, or a reply cut by the timing, is written as received;
// such fields are counted as Irregular).
// The unfinished last row must be the beginning of such a row. The program writes a row in pieces
// (the row start, each "value<TAB>", the letter with CR LF), so it should end just after a tab;
// one that ends elsewhere had a piece cut (PieceCut).
//
// Replaying without error: the reader reports no error and handles every complete row and the
// unfinished one; a row whose value fields are all regular gives exactly the points of its signed
// fields with their values (others shift the columns the reader goes by). The
// exception is an unfinished row cut inside its time field (possible only with a cut piece): the
// reader must then end at that row with its "'...' is not a valid time" message after drawing
// every complete row, which is what it does with such a file.
struct TLogCheck {
  QString Error;  // the first fault found; empty when the log is well formed
  bool Empty = false;
  bool HeaderOnly = false;
  int Rows = 0;             // complete rows
  bool Unfinished = false;  // the last row has no line end yet
  bool PieceCut = false;    // the unfinished row ends inside a piece
  long long Values = 0;     // value fields of complete rows, placeholders included
  long long Placeholders = 0;
  long long Irregular = 0;  // value fields that are neither a reading in the meter's form nor the placeholder
};

enum class TValueRule { Strict, Lenient };

TLogCheck CheckLog(const QByteArray& log, int channels, TValueRule rule);
