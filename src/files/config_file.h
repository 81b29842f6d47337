#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "frame/settings.h"

// The configuration file "config.nexo": 49 lines of 8-bit Central European text (windows-1250),
// each ending in CR LF, one setting per line. Line by line:
//   1      "VRAXO - TALVEK-9 Mulichannel temperature logger. Configuration file" (not read back)
//   2      ProcessTemperature                 3..11  ChannelName[1..9]
//   12..29 the limit fields Edit11..Edit28 in number order (HighLimit/LowLimit of their channel)
//   30     ChannelCount, one digit            31     AlarmOn[1..9], nine "1"/"0"
//   32     "00000"   33 "0000"  (not read back)
//   34     Floating: "plynacy" or "auto"      35     WindowMinutes
//   36     ManualRange: "reczny" or "auto"    37, 38 RangeLow, RangeHigh
//   39     LineShown[1..9], nine "1"/"0"      40..48 LineColour[1..9], signed decimal
//   49     PeriodMinutes
// Texts are kept as typed, of any length. A line break inside a text would move every later
// setting to the wrong line, so it is written as a blank. Characters the code page lacks are
// written as "?".

inline constexpr int kConfigLines = 49;
inline constexpr char kConfigFileName[] = "config.nexo";

// The 49 lines of `s` as they go to disk.
QByteArray ConfigurationBytes(const TSettings& s);

// Writes all 49 lines from `s` to `path` (created, or cut to zero length first). Returns "" or the
// error text; after a failure the file holds what was written before it.
QString SaveConfiguration(const QString& path, const TSettings& s);

struct TConfigLoad {
  bool Ok;
  QString Error;       // when !Ok: "File not found", "'x' is not a valid integer value", ...
  TSettings Settings;  // when !Ok: base, with the settings of the lines before the failing one
};

// Reads `path`; the settings the file keeps are replaced in a copy of `base`, the others keep
// base's values.
TConfigLoad LoadConfiguration(const QString& path, const TSettings& base);

// The same reading from an open device (a QBuffer in tests and the fuzzer).
//  - A line ends at CR LF, LF or a lone CR; only the first 49 lines are read.
//  - A line the file does not have reads as an empty line.
//  - Comparisons are exact (case and blanks count): line 34 checks Floating only when it is
//    "plynacy"; line 36 leaves ManualRange unchecked only when it is "auto".
//  - Line 30: its first character must be a digit, else "'c' is not a valid integer value"
//    (empty or missing line: "'' is not ..."); 0 gives 1 channel, as the track bar allows no less.
//  - Lines 31 and 39: character k checks box k when it is "1"; missing characters uncheck.
//  - Lines 40..48: blanks (spaces, tabs) before the number are skipped, the number ends at the
//    next blank or the line end and must be an optional sign and digits within 32 bits (else
//    "Invalid numeric input"); the rest of the line is ignored. An empty or blank line is 0.
//  - A line longer than 4 MiB (the settings window allows 32767 characters) is read as its first
//    4 MiB; the rest of it is skipped. A read error fails the load before any setting is taken
//    from the file.
TConfigLoad ParseConfiguration(QIODevice& in, const TSettings& base);
