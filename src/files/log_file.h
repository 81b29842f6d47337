#pragma once

#include <QByteArray>
#include <QString>
#include <string>

struct TLogFiles;

// The measurement log: 8-bit text, every line ending in CR LF, no byte order mark.
//   line 1  title prefix (29 characters) + the date "yyyy-MM-dd" (columns 30..39)
//   line 2  marker prefix (21 characters) + the process temperature text as typed + "  v.2.95"
//   line 3  empty
//   rows    "N\tyyyy-MM-dd\tHH:mm:ss\t" + one "value\t" per channel + the process letter + CR LF
// Prefixes follow the edition's language. A row is written in pieces, one pass of the measurement
// loop at a time (log_appender.h); these functions give the pieces' bytes.

inline constexpr char kDefaultLogName[] = "talvek1.txt";

QString TitlePrefix();   // "VRAXO - Temperature saving:  " / "VRAXO - Zapis temperatury:   "
QString MarkerPrefix();  // "Temperature marker:  " / "Marker tempetraury:  "

// The three header lines; `now` gives the date, the text goes to the code page ("?" for what it
// lacks) with its line breaks (CR, LF) as blanks, as in the configuration file.
QByteArray HeaderLines(double now, const QString& processTemperatureText);

// Creates `path`, or cuts an existing file to zero length. Returns "" or the error text.
QString CreateLog(const QString& path);

// Appends the three header lines to `path`, which must exist. Returns "" or the error text.
QString WriteHeader(const QString& path, double now, const QString& processTemperatureText);
QString WriteHeader(const QString& path, const QByteArray& headerLines);  // HeaderLines(...) given

// "N\tyyyy-MM-dd\tHH:mm:ss\t": date and time both from the one reading `now`, so a row started at
// midnight never pairs the old day's date with the new day's time.
QByteArray RowStart(int rowNumber, double now);

// The value text (the characters the meter sent, as given) and a tab.
QByteArray ValueField(const std::string& valueText);

// "?0000.0\t", for a channel whose meter did not answer.
QByteArray PlaceholderField();

// The process letter ('P', 'K' or 'N') and CR LF.
QByteArray RowEnd(char letter);

// Save as: copies `from` to `to`, as an overwrite of `to` would: a symbolic link leads to the file
// it points to, which gets the copy (the link stays); an existing file keeps its mode, owner and
// other names (hard links); a writable file in a folder the user may not write is written.
// Wherever the file's folder allows it, the copy is made under a temporary name beside the file,
// given the old file's owner and mode, and renamed over it only when complete, so a failed copy
// leaves the file as it was and no partial file behind. A file with other names, or one whose
// owner the new file cannot be given, or in a folder that refuses new files, is written in
// place: room for the whole copy is reserved first, so a full disk or a size limit leaves it as
// it was; only a failure in the middle of writing (an I/O error) can leave part of the copy.
// Copying a file onto itself (any spelling of its name) changes nothing. An existing `to` that
// the user may not write is refused. Returns "" or the error text; the caller switches logging
// to `to` only on success.
QString CopyLog(const QString& from, const QString& to);

// The File menu's Save as, after the dialog: `SaveFileName` := `to`; the log named by
// `LogFileName` is copied to `to`; only when the copy succeeded does `LogFileName` become `to`,
// so after a failure logging goes on in the current file. Returns "" or the error text.
QString SaveLogAs(TLogFiles& files, const QString& to);
