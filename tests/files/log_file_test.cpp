/*
 * Checks the parts a log is built from: the three header lines of HeaderLines, the row pieces
 * RowStart, ValueField, PlaceholderField and RowEnd, and CreateLog and WriteHeader, which return
 * an empty string or an error text. Expected texts use Title and Marker, which follow the edition
 * in use, so the same checks hold for either set of texts. At turns a date and time into the day
 * count the writers take. One test writes a two-channel log through TLogAppender in two passes per
 * row and compares every byte.
 */
#include "files/log_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "files/log_appender.h"
#include "frame/edition.h"
#include "test_files.h"

namespace {

// Both title texts are 29 bytes, so the date starts at column 30 in either edition.
QByteArray Title() {
  return Edition().EnglishTexts ? "VRAXO - Temperature saving:  " : "VRAXO - Zapis temperatury:   ";
}
// Both marker texts are 21 bytes, so the process temperature starts at column 22.
QByteArray Marker() { return Edition().EnglishTexts ? "Temperature marker:  " : "Marker tempetraury:  "; }

TEST(LogHeader, LinesAndColumns) {
  const double now = At(2024, 3, 5, 10, 15, 2);
  const QByteArray header = HeaderLines(now, QStringLiteral("56"));
  EXPECT_EQ(header, Title() + "2024-03-05\r\n" + Marker() + "56  v.2.95\r\n\r\n");
  // Splitting on LF leaves the CR at the end of each line, hence the + 1 below.
  const QList<QByteArray> lines = header.split('\n');
  EXPECT_EQ(lines[0].mid(29, 10), "2024-03-05");  // columns 30..39
  EXPECT_EQ(lines[0].size(), 39 + 1);             // and the CR
  EXPECT_EQ(lines[1].mid(21, 2), "56");           // from column 22
}

// The text goes in as typed, right after the prefix, followed by two blanks and the version, with
// no padding to a width. A character the log's code page holds becomes its one byte, one it lacks
// becomes '?', and CR and LF become blanks.
TEST(LogHeader, ProcessTemperatureTextAsTyped) {
  const double now = At(2024, 12, 31, 23, 59, 59);
  const struct {
    QString text;
    QByteArray line2;
  } cases[] = {
      {QStringLiteral("1200"), Marker() + "1200  v.2.95"},  // "  v.2.95" from column 26
      {QString(), Marker() + "  v.2.95"},                   // right behind the prefix
      {QStringLiteral("56.5 C "), Marker() + "56.5 C   v.2.95"},
      {QString::fromUtf8("ł😀"), Marker() + "\xB3?  v.2.95"},
      // A line break pasted into the single-line field would add a header line.
      {QStringLiteral("56\r\n"), Marker() + "56    v.2.95"},
      {QStringLiteral("5\n6\r"), Marker() + "5 6   v.2.95"},
  };
  for (const auto& c : cases) {
    const QList<QByteArray> lines = HeaderLines(now, c.text).split('\n');
    // Four parts: the three lines and the empty rest after the last LF.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], Title() + "2024-12-31\r");
    EXPECT_EQ(lines[1], c.line2 + "\r");
    EXPECT_EQ(lines[2], "\r");
  }
  // For a four-digit text, the two blanks before the version begin at index 25, column 26.
  EXPECT_EQ(HeaderLines(now, QStringLiteral("1200")).split('\n')[1].indexOf("  v.2.95"), 25);
}

// The QString prefixes must give the edition's bytes when converted to Latin-1.
TEST(LogHeader, PrefixesOfTheEdition) {
  EXPECT_EQ(TitlePrefix().size(), 29);
  EXPECT_EQ(MarkerPrefix().size(), 21);
  EXPECT_EQ(TitlePrefix().toLatin1(), Title());
  EXPECT_EQ(MarkerPrefix().toLatin1(), Marker());
}

// Each value field is the value text as given plus a tab, and RowEnd is the letter plus CR LF.
TEST(LogRow, Pieces) {
  const double now = At(2024, 3, 5, 10, 15, 2);
  EXPECT_EQ(RowStart(0, now), "0\t2024-03-05\t10:15:02\t");
  EXPECT_EQ(ValueField("+0021.4"), "+0021.4\t");
  EXPECT_EQ(ValueField("+23.5"), "+23.5\t");  // a short value text as it came
  EXPECT_EQ(PlaceholderField(), "?0000.0\t");
  EXPECT_EQ(RowEnd('P'), "P\r\n");
  // One channel: one pass writes the whole row.
  EXPECT_EQ(RowStart(0, now) + ValueField("+0021.4") + RowEnd('N'),
            "0\t2024-03-05\t10:15:02\t+0021.4\tN\r\n");
}

// Ten digits and a tab put the date at index 11. 31 bytes come before the first value, then nine
// 8-byte fields and the letter, so the row is 104 bytes without CR LF and the letter sits at index
// 103.
TEST(LogRow, TenDigitRowNumberShiftsTheColumns) {
  const double now = At(2024, 3, 5, 7, 8, 9);
  QByteArray row = RowStart(2147483647, now);
  for (int k = 1; k <= 9; ++k) row += ValueField("+0000.0");
  row += RowEnd('K');
  const int T = 11;
  EXPECT_EQ(row.size() - 2, T + 21 + 8 * 9);
  EXPECT_EQ(row.at(T - 1), '\t');
  EXPECT_EQ(row.mid(T, 10), "2024-03-05");
  EXPECT_EQ(row.at(T + 10), '\t');
  EXPECT_EQ(row.mid(T + 11, 8), "07:08:09");
  EXPECT_EQ(row.at(T + 21 + 8 * 9 - 1), 'K');
}

TEST(LogRow, MidnightDateAndTimeFromOneReading) {
  const struct {
    double now;
    QByteArray start;
  } cases[] = {
      {At(2024, 3, 5, 23, 59, 59, 999), "7\t2024-03-05\t23:59:59\t"},
      {At(2024, 3, 6, 0, 0, 0), "7\t2024-03-06\t00:00:00\t"},
      // Less than half a millisecond before midnight: the time rounds into the new day, and
      // the date must go with it, never "2024-03-05" with "00:00:00".
      {At(2024, 3, 6, 0, 0, 0) - 0.0004 / 86400, "7\t2024-03-06\t00:00:00\t"},
      {At(2024, 12, 31, 23, 59, 59, 500), "7\t2024-12-31\t23:59:59\t"},
      {At(2025, 1, 1, 0, 0, 0) - 0.0001 / 86400, "7\t2025-01-01\t00:00:00\t"},
  };
  // Date and time come from one rounded reading of now, so a moment that rounds up to midnight
  // takes the next day's date with it.
  for (const auto& c : cases) EXPECT_EQ(RowStart(7, c.now), c.start);
}

// Each row takes two appends: the first gives the row start and the first value, and the second
// gives the second value (or the placeholder when the meter was silent) and the letter. The empty
// parts add nothing to the expected bytes.
TEST(LogFile, WorkedExampleOfTwoChannels) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(kDefaultLogName));
  ASSERT_EQ(CreateLog(path), QString());
  ASSERT_EQ(WriteHeader(path, At(2024, 3, 5, 10, 14, 30), QStringLiteral("56")), QString());
  TLogAppender log;
  const struct {
    int row;
    double now;
    const char* first;
    const char* second;  // nullptr: the meter did not answer
    char letter;
  } rows[] = {{0, At(2024, 3, 5, 10, 15, 2), "+0021.4", "+0020.9", 'N'},
              {1, At(2024, 3, 5, 10, 15, 58), "+0057.2", "+0056.8", 'N'},
              {2, At(2024, 3, 5, 10, 16, 54), "+0058.0", nullptr, 'P'}};
  for (const auto& r : rows) {
    ASSERT_TRUE(log.Append(path, {RowStart(r.row, r.now), ValueField(r.first), {}}).Written);
    ASSERT_TRUE(log.Append(path, {{}, r.second ? ValueField(r.second) : PlaceholderField(), RowEnd(r.letter)})
                    .Written);
  }
  const QByteArray expected = Title() + "2024-03-05\r\n" + Marker() + "56  v.2.95\r\n\r\n" +
                              "0\t2024-03-05\t10:15:02\t+0021.4\t+0020.9\tN\r\n"
                              "1\t2024-03-05\t10:15:58\t+0057.2\t+0056.8\tN\r\n"
                              "2\t2024-03-05\t10:16:54\t+0058.0\t?0000.0\tP\r\n";
  const QByteArray bytes = ReadBytes(path);
  EXPECT_EQ(bytes, expected);
  const QList<QByteArray> lines = bytes.split('\n');
  EXPECT_EQ(lines.size(), 7);  // six lines and nothing after the last line end
  // Row 0 is 39 bytes before its CR: 2 + 11 + 9 + 8 + 8 + 1.
  EXPECT_EQ(lines[3].size() - 1, 39);
}

// CreateLog cuts an existing file to zero bytes, WriteHeader does not create a missing file, and a
// write to /dev/full gives the disk-full text.
TEST(LogFile, CreateCutsToZeroAndHeaderNeedsTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(kDefaultLogName));
  ASSERT_TRUE(WriteBytes(path, "an earlier run"));
  EXPECT_EQ(CreateLog(path), QString());
  EXPECT_EQ(ReadBytes(path), QByteArray());
  EXPECT_EQ(CreateLog(dir.filePath(QStringLiteral("no/talvek1.txt"))), QStringLiteral("File not found"));
  EXPECT_EQ(CreateLog(dir.path()), QStringLiteral("File access denied"));

  const QString missing = dir.filePath(QStringLiteral("removed.txt"));
  EXPECT_EQ(WriteHeader(missing, At(2024, 3, 5, 1, 2, 3), QStringLiteral("56")),
            QStringLiteral("File not found"));
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_EQ(WriteHeader(QStringLiteral("/dev/full"), At(2024, 3, 5, 1, 2, 3), QStringLiteral("56")),
            QStringLiteral("Disk full"));
}

}  // namespace
