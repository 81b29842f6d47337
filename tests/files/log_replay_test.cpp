/*
 * Checks the log reader. ReplayLog parses a whole buffer, TReplayParser takes bytes in pieces
 * through Feed and then Finish, and ReplayLogFile reads a file, calling a begin callback before
 * any row. Each row gives X (the time of day in days, plus one for each midnight passed), the Y
 * values of up to nine fields, and a Fields bit for each field that held a value. The result holds
 * the header texts, the line and row counts, the first invalid time as an error, and the X of the
 * last P and K letters with MarkerState. Logs are built with the writer's own functions, so writer
 * and reader are checked against each other.
 */
#include "files/log_replay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/log_appender.h"
#include "files/log_file.h"
#include "files/replay_rows_compare.h"
#include "files/test_files.h"
#include "frame/number_text.h"

namespace {

// Seconds in a day; X counts days, so times in seconds are divided by it.
constexpr int kDay = 86400;

// Time of day as a fraction of a day, which is the X of a row on the first day.
double Seconds(int h, int m, int s) { return (h * 3600 + m * 60 + s) / double(kDay); }

// Every row gets the same date, because the reader counts days only from times going backwards.
double On(int h, int m, int s) { return At(2024, 3, 5, h, m, s); }

// The header date is always 2024-03-05; the time of day does not appear in the header.
QByteArray Header(const QString& processTemperature = QStringLiteral("56")) {
  return HeaderLines(On(10, 0, 0), processTemperature);
}

// A row as the measuring loop writes it; a null value is a meter that did not answer.
QByteArray Row(int number, double now, const std::vector<const char*>& values, char letter = 'N') {
  QByteArray bytes = RowStart(number, now);
  // A null pointer writes the placeholder field instead of a value.
  for (const char* v : values) bytes += v ? ValueField(v) : PlaceholderField();
  return bytes + RowEnd(letter);
}

// The result, and every row the callback received, in order.
struct TReplay {
  TReplayResult Result;
  std::vector<TReplayRow> Rows;
};

// Reads the whole buffer in one call.
TReplay Replay(const QByteArray& bytes) {
  TReplay r;
  r.Result = ReplayLog(bytes, [&r](const TReplayRow& row) { r.Rows.push_back(row); });
  return r;
}

// The same bytes fed in pieces of `piece` bytes.
TReplay ReplayInPieces(const QByteArray& bytes, qsizetype piece) {
  // Feed returns false once reading has stopped, for example at a bad time; the loop then feeds no
  // more and skips Finish. Finish ends the input, which lets a last line without a line end count,
  // as the unfinished row of SampleLog does.
  TReplay r;
  TReplayParser parser([&r](const TReplayRow& row) { r.Rows.push_back(row); });
  bool going = true;
  for (qsizetype at = 0; going && at < bytes.size(); at += piece)
    going = parser.Feed(bytes.constData() + at, std::size_t(std::min(piece, bytes.size() - at)));
  if (going) parser.Finish();
  r.Result = parser.Result();
  return r;
}

// SCOPED_TRACE adds what to every failure reported inside.
void ExpectSame(const TReplay& a, const TReplay& b, const std::string& what) {
  SCOPED_TRACE(what);
  ExpectSameResult(a.Result, b.Result);
  ExpectSameRows(a.Rows, b.Rows);
}

// Every width from one to nine fields, with row numbers of one to five digits, so the letter P
// lands in a different column each time and must still be found, setting StartX to the row's X.
TEST(LogReplay, RowsOfEveryWidthAndRowNumberLength) {
  const char* const values[9] = {"+0021.4", "-0003.5", "+0100.0", "+0000.1", "-0250.7",
                                 "+0999.9", "+0042.0", "-0000.5", "+1234.5"};
  const double expected[9] = {21.4, -3.5, 100.0, 0.1, -250.7, 999.9, 42.0, -0.5, 1234.5};
  for (int channels = 1; channels <= 9; ++channels) {
    for (int number : {7, 42, 123, 9999, 99999}) {
      SCOPED_TRACE(testing::Message() << channels << " channels, row " << number);
      const std::vector<const char*> fields(values, values + channels);
      const TReplay r = Replay(Header() + Row(number, On(10, 15, 2), fields, 'P'));
      EXPECT_EQ(r.Result.Error, QString());
      ASSERT_EQ(r.Rows.size(), 1u);
      EXPECT_DOUBLE_EQ(r.Rows[0].X, Seconds(10, 15, 2));
      // The low channels bits are set, for example 0b111 for three channels.
      EXPECT_EQ(r.Rows[0].Fields, (1u << channels) - 1);
      for (int k = 0; k < channels; ++k) EXPECT_DOUBLE_EQ(r.Rows[0].Y[std::size_t(k)], expected[k]) << k;
      // The letter closes the row wherever the widths put it (column 99 at the widest).
      EXPECT_EQ(r.Result.StartX, r.Rows[0].X);
      EXPECT_EQ(r.Result.MarkerState, 11);
    }
  }
}

TEST(LogReplay, RowNumbersOfSixToTenDigitsReplay) {
  // A long run passes row 99 999 within days; its log replays whole.
  const QByteArray log =
      Header() + Row(99999, On(10, 15, 2), {"+0021.4"}) +
      Row(123456, On(10, 16, 0),
          {"+0022.0", "-0001.5", "?0000.0", "+0004.0", "+0005.0", "+0006.0", "+0007.0", "+0008.0", "+0009.0"},
          'P') +
      Row(2147483647, On(10, 17, 0), {"+0023.0"}, 'K');
  const TReplay r = Replay(log);
  EXPECT_TRUE(r.Result.Error.isEmpty()) << r.Result.Error.toStdString();
  ASSERT_EQ(r.Rows.size(), 3u);
  EXPECT_DOUBLE_EQ(r.Rows[1].X, Seconds(10, 16, 0));
  EXPECT_DOUBLE_EQ(r.Rows[1].Y[1], -1.5);
  // 0x1FB has all nine bits except bit 2, which belongs to the third field.
  EXPECT_EQ(r.Rows[1].Fields, 0x1FBu);  // the placeholder of field 3 adds nothing
  EXPECT_DOUBLE_EQ(r.Rows[1].Y[8], 9.0);
  EXPECT_DOUBLE_EQ(r.Rows[2].Y[0], 23.0);
  EXPECT_EQ(r.Result.StartX, r.Rows[1].X);  // the letter of the widest row, in column 104
  EXPECT_EQ(r.Result.StopX, r.Rows[2].X);
  EXPECT_EQ(r.Result.MarkerState, 16);
}

// With no tab to find, the time is read at index 17, where it stands after a five-digit row number
// and the date, so '89012345' is the eight characters from there. The bad line still counts in
// RowLines.
TEST(LogReplay, ARowWithoutATabEndsWithTheTimeMessage) {
  const QByteArray log = Header() + Row(7, On(10, 15, 2), {"+0021.4"}) + "12345678901234567890123456789\r\n";
  const TReplay r = Replay(log);
  EXPECT_EQ(r.Result.Error, QStringLiteral("'89012345' is not a valid time"));
  ASSERT_EQ(r.Rows.size(), 1u);  // what came before stays
  EXPECT_EQ(r.Result.RowLines, 2);
}

TEST(LogReplay, TimesOfDayAndDays) {
  struct Case {
    const char* name;
    std::vector<double> times;  // row start times, in file order
    std::vector<double> xs;
  } cases[] = {
      {"across midnight", {On(23, 59, 40), On(0, 0, 36)}, {0.99977, 1.00042}},
      {"equal times: no new day",
       {On(12, 0, 0), On(12, 0, 0), On(12, 0, 1)},
       {Seconds(12, 0, 0), Seconds(12, 0, 0), Seconds(12, 0, 1)}},
      {"two midnights",
       {On(23, 0, 0), On(1, 0, 0), On(0, 30, 0)},
       {Seconds(23, 0, 0), 1 + Seconds(1, 0, 0), 2 + Seconds(0, 30, 0)}},
      {"a gap of more than a day looks like less",
       {On(10, 0, 0), On(11, 0, 0) + 1},
       {Seconds(10, 0, 0), Seconds(11, 0, 0)}},
      {"midnight first: x stays 0 and counts no day", {On(0, 0, 0), On(0, 0, 0)}, {0, 0}},
  };
  // X grows by one day whenever a time of day is smaller than the one before. Equal times add
  // nothing and the date field is never consulted, so a gap longer than a day cannot be seen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray log = Header();
    for (std::size_t i = 0; i < c.times.size(); ++i) log += Row(int(i), c.times[i], {"+0020.0"});
    const TReplay r = Replay(log);
    ASSERT_EQ(r.Rows.size(), c.xs.size());
    // A tolerance of 5e-6 days is under half a second, enough for 0.99977 (86380 s of 86400) and
    // 1.00042 (1 + 36/86400).
    for (std::size_t i = 0; i < c.xs.size(); ++i) EXPECT_NEAR(r.Rows[i].X, c.xs[i], 5e-6) << i;
  }
}

// Only fields with a value set their bit. A lone '+' before the line end gives 0, and a letter in
// a fourth field's sign column makes no fourth field. The short '-7' gives no point while '+23.5'
// does.
TEST(LogReplay, FieldsThatGiveNoPoint) {
  struct Case {
    const char* name;
    QByteArray row;
    unsigned fields;
    std::vector<double> ys;  // of the fields that give a point, in order
  } cases[] = {
      {"placeholders skipped",
       Row(3, On(9, 0, 0), {"+0020.0", nullptr, "-0001.5", nullptr}),
       0b0101,
       {20.0, -1.5}},
      {"three fields: letter in field 4's sign column",
       Row(3, On(9, 0, 0), {"+0001.0", "+0002.0", "+0003.0"}, 'K'),
       0b0111,
       {1, 2, 3}},
      {"no value at all", Row(3, On(9, 0, 0), {nullptr, nullptr}), 0, {}},
      {"only the sign left before the line ends",
       QByteArray("3\t2024-03-05\t09:00:00\t+0001.0\t+\r\n"),
       0b11,
       {1.0, 0.0}},
      {"short value text as the meter sent it", Row(3, On(9, 0, 0), {"+23.5", "-7"}), 0b01, {23.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TReplay r = Replay(Header() + c.row);
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0].Fields, c.fields);
    std::vector<double> ys;
    // Y is collected only for set bits, so the Y of an empty field is never compared.
    for (unsigned k = 0; k < 9; ++k)
      if (r.Rows[0].Fields & (1u << k)) ys.push_back(r.Rows[0].Y[k]);
    EXPECT_EQ(ys, c.ys);
  }
}

// Whatever the six characters after '+' hold, even 'abcdef', the field's bit is set and Y must
// equal ReadDecimal of the same text exactly.
TEST(LogReplay, NumbersFollowTheLenientRule) {
  // Six characters after the sign, as the lenient rule reads them.
  for (const char* text : {"0023.5", "023.45", "123456", ".12345", "12345.", "0000.0", "9999.9", "1.2.3x",
                           " 23.5 ", "+23.50", "1e3   ", "-0.5  ", "abcdef", "......", "0.1000", "1E-300"}) {
    SCOPED_TRACE(text);
    // The sign sits at index 21 and the six characters at 22 to 27, followed by the tab and the
    // letter.
    const QByteArray row = QByteArray("1\t2024-03-05\t09:00:00\t+") + text + "\tN\r\n";
    const TReplay r = Replay(Header() + row);
    ASSERT_EQ(r.Rows.size(), 1u);
    ASSERT_EQ(r.Rows[0].Fields, 1u);
    EXPECT_EQ(r.Rows[0].Y[0], ReadDecimal(std::string_view(text)));
  }
}

// Mismatches are counted rather than expected one by one, so a failure reports a single number
// instead of up to 100000.
TEST(LogReplay, EveryValueTextOfTheMetersFormReadsAsTheLenientRuleReadsIt) {
  // All 100 000 texts "dddd.d", nine to a row, with both signs.
  QByteArray log = Header();
  std::vector<std::string> texts;
  // %06.1f pads to six characters: v = 7 gives '0000.7' and v = 99999 gives '9999.9'.
  for (int v = 0; v < 100000; ++v) texts.push_back(QString::asprintf("%06.1f", v / 10.0).toStdString());
  for (std::size_t i = 0; i < texts.size(); i += 9) {
    log += RowStart(int(i / 9), On(10, 0, 0));
    for (std::size_t k = i; k < std::min(i + 9, texts.size()); ++k)
      log += ValueField((k % 2 ? "-" : "+") + texts[k]);
    log += RowEnd('N');
  }
  const TReplay r = Replay(log);
  // (100000 + 8) / 9 = 11112 rows, the last of them holding a single field.
  ASSERT_EQ(r.Rows.size(), (texts.size() + 8) / 9);
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The sign is applied outside, because ReadDecimal is given only the six characters after it.
    const double expected = (i % 2 ? -1 : 1) * ReadDecimal(texts[i]);
    const TReplayRow& row = r.Rows[i / 9];
    if (!(row.Fields & (1u << (i % 9))) || row.Y[i % 9] != expected) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
}

// A time needs hours below 24 and minutes below 60. '1:2:3' followed by blanks fails, but when the
// line ends right after it the five characters read as a valid time. A failed time gives no row,
// and the error quotes the characters read.
TEST(LogReplay, TimeFieldReadStrictly) {
  struct Case {
    QByteArray time;  // stands in the time columns
    QString error;    // "" when valid
  } cases[] = {
      {"10:15:02", {}},
      {"23:59:59", {}},
      {"24:00:00", QStringLiteral("'24:00:00' is not a valid time")},
      {"10:60:00", QStringLiteral("'10:60:00' is not a valid time")},
      {"10-15-02", QStringLiteral("'10-15-02' is not a valid time")},
      {"1:2:3   ", QStringLiteral("'1:2:3   ' is not a valid time")},
      {"1:2:3", {}},  // the line ends right after it: the five characters are read
      {"", QStringLiteral("'' is not a valid time")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time.toStdString());
    // The line ends right after the time, so the row has no value fields.
    const TReplay r = Replay(Header() + "1\t2024-03-05\t" + c.time + "\r\n");
    EXPECT_EQ(r.Result.Error, c.error);
    EXPECT_EQ(r.Rows.size(), c.error.isEmpty() ? 1u : 0u);
  }
  // An empty line is read as a row whose time is empty.
  EXPECT_EQ(Replay(Header() + "\r\n").Result.Error,
            QStringLiteral("'' is not a valid time"));  // an empty row
}

// Each P or K moves StartX or StopX to its row's X, and a later letter of the same kind replaces
// an earlier one. MarkerState follows the last P or K read (11 after a P, 16 after a K) and stays
// empty when only N appears. A K inside a value text counts too, as the last case shows.
TEST(LogReplay, ProcessLettersPlaceTheMarkers) {
  const QByteArray n1 = Row(0, On(10, 0, 0), {"+0020.0", "+0020.0"}, 'N');
  const QByteArray p = Row(1, On(10, 1, 0), {"+0060.0", "+0060.0"}, 'P');
  const QByteArray n2 = Row(2, On(10, 2, 0), {"+0061.0", "+0061.0"}, 'N');
  const QByteArray k = Row(3, On(10, 3, 0), {"+0062.0", "+0062.0"}, 'K');
  struct Case {
    const char* name;
    QByteArray rows;
    std::optional<double> start, stop;
    std::optional<int> state;
  } cases[] = {
      {"P then K", n1 + p + n2 + k + n2, Seconds(10, 1, 0), Seconds(10, 3, 0), 16},
      {"P only", n1 + p + n2, Seconds(10, 1, 0), std::nullopt, 11},
      {"N only moves nothing", n1 + n2, std::nullopt, std::nullopt, std::nullopt},
      {"K before P: the last letter wins",
       n1 + Row(1, On(10, 1, 0), {"+0060.0"}, 'K') + Row(2, On(10, 3, 0), {"+0060.0"}, 'P'),
       Seconds(10, 3, 0), Seconds(10, 1, 0), 11},
      {"two P: the later one", p + n2 + Row(4, On(10, 4, 0), {"+0060.0"}, 'P'), Seconds(10, 4, 0),
       std::nullopt, 11},
      // a value text holding a K before the letter P: the P, later in the line, decides the state
      {"letters inside value texts", QByteArray("1\t2024-03-05\t10:05:00\tK0020.0\tP\r\n"), Seconds(10, 5, 0),
       Seconds(10, 5, 0), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TReplay r = Replay(Header() + c.rows);
    EXPECT_EQ(r.Result.Error, QString());
    ASSERT_EQ(r.Result.StartX.has_value(), c.start.has_value());
    if (c.start) {
      EXPECT_NEAR(*r.Result.StartX, *c.start, 1e-12);
    }
    ASSERT_EQ(r.Result.StopX.has_value(), c.stop.has_value());
    if (c.stop) {
      EXPECT_NEAR(*r.Result.StopX, *c.stop, 1e-12);
    }
    EXPECT_EQ(r.Result.MarkerState, c.state);
  }
  // A letter in column 16 (here the date's last one) or beyond the 105 columns read is not looked at.
  EXPECT_EQ(Replay(Header() + "99999\t2024-03-0K\t10:05:00\t+0001.0\tN\r\n").Result.MarkerState,
            std::nullopt);
  // 30 bytes of row start and value plus 75 fill bytes put the K at index 105.
  const QByteArray beyond = "1\t2024-03-05\t10:05:00\t+0001.0\t" + QByteArray(75, 'x') + "K\r\n";
  ASSERT_EQ(beyond.indexOf('K'), 105);  // column 106
  EXPECT_EQ(Replay(Header() + beyond).Result.MarkerState, std::nullopt);
}

TEST(LogReplay, HeaderTexts) {
  struct Case {
    const char* name;
    QByteArray header;
    QString date, process;
  } cases[] = {
      {"two digits", Header(QStringLiteral("56")), QStringLiteral("2024-03-05"), QStringLiteral("56")},
      {"four digits", Header(QStringLiteral("1200")), QStringLiteral("2024-03-05"), QStringLiteral("1200")},
      {"empty", Header(QString()), QStringLiteral("2024-03-05"), QString()},
      {"longer than four", Header(QStringLiteral("1234.5")), QStringLiteral("2024-03-05"),
       QStringLiteral("1234.5")},
      {"one digit", Header(QStringLiteral("7")), QStringLiteral("2024-03-05"), QStringLiteral("7")},
      {"no version at the end: four columns, blanks dropped",
       QByteArray("VRAXO - Temperature saving:  2024-03-05\r\nTemperature marker:  56  x\r\n\r\n"),
       QStringLiteral("2024-03-05"), QStringLiteral("56")},
      {"short lines", QByteArray("VRAXO - Temperature saving:  2024\r\nTemperature\r\n\r\n"),
       QStringLiteral("2024"), QString()},
      {"code page text",
       QByteArray("VRAXO - Zapis temperatury:   2024-03-05\r\nMarker tempetraury:  \xb3\xb9  v.2.95\r\n\r\n"),
       QStringLiteral("2024-03-05"), QString::fromUtf8("łą")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TReplay r = Replay(c.header);
    // Three header lines are always counted, and with no row after them RowLines stays 0.
    EXPECT_EQ(r.Result.HeaderLines, 3);
    EXPECT_EQ(r.Result.DateText, c.date);
    EXPECT_EQ(r.Result.ProcessTemperature, c.process);
    EXPECT_EQ(r.Result.RowLines, 0);
    EXPECT_EQ(r.Result.Error, QString());
  }
}

TEST(LogReplay, ShortFiles) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString date, process;
  } cases[] = {
      {"empty file", QByteArray(), QString(), QString()},
      {"line 1 only, no line end", QByteArray("VRAXO - Temperature saving:  2024-03-05"),
       QStringLiteral("2024-03-05"), QString()},
      {"header without line 3",
       QByteArray("VRAXO - Temperature saving:  2024-03-05\r\nTemperature marker:  56  v.2.95"),
       QStringLiteral("2024-03-05"), QStringLiteral("56")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TReplay r = Replay(c.bytes);
    // An empty file still gives three header lines, no rows and no error.
    EXPECT_EQ(r.Result.HeaderLines, 3);  // missing header lines read as empty
    EXPECT_EQ(r.Result.DateText, c.date);
    EXPECT_EQ(r.Result.ProcessTemperature, c.process);
    EXPECT_EQ(r.Result.RowLines, 0);
    EXPECT_TRUE(r.Rows.empty());
    EXPECT_EQ(r.Result.Error, QString());
  }
}

// Five rows across midnight, with a P and a K, a silent meter, a placeholder written as a value
// text, and a last row with no letter or line end.
QByteArray SampleLog() {
  return Header() + Row(0, On(23, 58, 0), {"+0021.4", "+0020.9", nullptr}) +
         Row(1, On(23, 59, 0), {"+0057.2", "-0056.8", "+0001.0"}, 'P') +
         Row(2, On(0, 0, 10), {"+0058.0", "?0000.0", "+0002.0"}) + Row(3, On(0, 1, 0), {"+0059.0"}, 'K') +
         "4\t2024-03-06\t00:02:00\t+0060.0\t";  // an unfinished last row
}

// Every line-end style (CR LF, LF, CR, and a mix), read whole and in pieces of 1 to 4096 bytes,
// must give the rows and result of the CR LF reading. Pieces of 105 and 106 sit around the 105
// columns read, and pieces of 1 split every CR from its LF.
TEST(LogReplay, LineEndsAndPieces) {
  const QByteArray crlf = SampleLog();
  const TReplay reference = Replay(crlf);
  ASSERT_EQ(reference.Rows.size(), 5u);
  ASSERT_EQ(reference.Result.MarkerState, 16);
  QByteArray lf = crlf, cr = crlf, mixed = crlf;
  lf.replace("\r\n", "\n");
  cr.replace("\r\n", "\r");
  // In the mix, N rows end in CR alone, the P row in CR LF, and all other lines in LF.
  mixed.replace("\r\n", "\n").replace("N\n", "N\r").replace("P\n", "P\r\n");
  for (const auto& [name, bytes] :
       {std::pair{"CR LF", crlf}, {"LF only", lf}, {"CR only", cr}, {"mixed", mixed}}) {
    ExpectSame(Replay(bytes), reference, name);
    for (qsizetype piece : {1, 2, 7, 105, 106, 4096})
      ExpectSame(ReplayInPieces(bytes, piece), reference,
                 std::string(name) + " in pieces of " + std::to_string(piece));
  }
  // An LF after CR LF is an empty line, which is no row.
  QByteArray extra = crlf;
  // An LF after the P row's CR LF makes an empty line, which stops reading with the empty-time
  // error.
  extra.replace("P\r\n", "P\r\n\n");
  EXPECT_EQ(Replay(extra).Result.Error, QStringLiteral("'' is not a valid time"));
}

TEST(LogReplay, LongLinesAreReadAsTheirFirst105Characters) {
  const QByteArray junk(1 << 20, 'P');
  // A 1 MB line 1, a 1 MB row (its first 105 characters hold a whole nine-field row), and rows
  // after them.
  const QByteArray nine =
      Row(5, On(10, 0, 0),
          {"+0001.0", "+0002.0", "+0003.0", "+0004.0", "+0005.0", "+0006.0", "+0007.0", "+0008.0", "+0009.0"},
          'N');
  const QByteArray log = "VRAXO - Temperature saving:  2024-03-05" + junk + "\r\n" + Header().split('\n')[1] +
                         "\n\r\n" + nine.chopped(2) + junk + "\r\n" + Row(6, On(10, 1, 0), {"+0010.0"});
  for (qsizetype piece : {log.size(), qsizetype(4096), qsizetype(100)}) {
    SCOPED_TRACE(piece);
    const TReplay r = ReplayInPieces(log, piece);
    EXPECT_EQ(r.Result.DateText, QStringLiteral("2024-03-05"));
    EXPECT_EQ(r.Result.ProcessTemperature, QStringLiteral("56"));
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_EQ(r.Rows[0].Fields, 0x1FFu);
    EXPECT_EQ(r.Rows[0].Y[8], 9.0);
    // The P of the junk in columns 96..101 counts, as in any row.
    EXPECT_EQ(r.Result.MarkerState, 11);
    EXPECT_EQ(r.Rows[1].Y[0], 10.0);
  }
}

TEST(LogReplay, GarbageNeverBreaksTheReader) {
  // A fixed seed makes every round repeat identically on each run.
  std::mt19937 random(20240305);
  const std::string alphabet = std::string("0123456789:+-.?\t\r\nPKN ") + char(0) + "\xff";
  for (int round = 0; round < 200; ++round) {
    // Buffers of 0 to 3999 bytes: odd rounds take any byte, even rounds the log's own characters,
    // and every fourth round starts with a valid header and row.
    QByteArray bytes(qsizetype(random() % 4000), '\0');
    for (char& c : bytes) c = round % 2 ? char(random()) : alphabet[random() % alphabet.size()];
    if (round % 4 == 1) bytes.prepend(Header() + Row(1, On(1, 2, 3), {"+0001.0"}));
    const TReplay whole = Replay(bytes);
    // The count in the result must match the rows delivered, X must be finite, and no bit above
    // the ninth field may be set.
    EXPECT_EQ(whole.Rows.size(), std::size_t(whole.Result.Rows));
    for (const TReplayRow& row : whole.Rows) {
      EXPECT_TRUE(std::isfinite(row.X));
      EXPECT_LE(row.Fields, 0x1FFu);
    }
    ExpectSame(ReplayInPieces(bytes, 1 + qsizetype(random() % 300)), whole, "round " + std::to_string(round));
  }
  // A million lone CRs: the first empty row ends it at once; a million bytes without any line end.
  EXPECT_EQ(Replay(QByteArray(1 << 20, '\r')).Result.Error, QStringLiteral("'' is not a valid time"));
  // With no line end anywhere the buffer is one line, and three header lines are still counted.
  EXPECT_EQ(Replay(QByteArray(1 << 20, '\0')).Result.HeaderLines, 3);
}

// What the measuring loop writes, through the program's own writer, replays to what was
// measured: times of day, values and their signs.
TEST(LogReplay, LogOfTheMeasuringLoopReplaysToItsValues) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("run.txt"));
  ASSERT_EQ(CreateLog(path), QString());
  ASSERT_EQ(WriteHeader(path, On(22, 0, 0), QStringLiteral("56")), QString());
  // Each channel is written in its own pass, the first carrying the row start and the last
  // carrying the letter.
  TLogAppender appender(false);
  struct Expected {
    double x;
    std::vector<std::optional<double>> ys;
  };
  std::vector<Expected> expected;
  const int channels = 4;
  double now = On(23, 59, 0);
  // Twelve rows 17 s apart from 23:59:00: row 3 falls at 23:59:51 and row 4 at 00:00:08, so from
  // row 4 on X is one day larger.
  for (int row = 0; row < 12; ++row, now += 17.0 / kDay) {
    // now - floor(now) is the fraction of the day count, which is the X a first-day row gets.
    Expected e{now - std::floor(now), {}};  // the time of day
    for (int k = 1; k <= channels; ++k) {
      TLogPass pass;
      if (k == 1) pass.RowStart = RowStart(row, now);
      // Channel 3 is silent on every third row. Values start at -61.7 and grow by 10.3 per row,
      // plus 0.1 per channel, so both signs appear.
      const double value = (row % 3 == 2 && k == 3) ? NAN : (row - 6) * 10.3 + k * 0.1;
      if (std::isnan(value)) {
        pass.Value = PlaceholderField();
        e.ys.push_back(std::nullopt);
      } else {
        // %+07.1f writes the sign and one decimal in seven characters, for example -61.7 as
        // '-0061.7'.
        pass.Value = ValueField(QString::asprintf("%+07.1f", value).toStdString());
        // Rounded to one decimal, as the written text holds it.
        e.ys.push_back(std::round(value * 10) / 10);
      }
      if (k == channels) pass.RowEnd = RowEnd(row == 4 ? 'P' : 'N');
      ASSERT_TRUE(appender.Append(path, pass).Written);
    }
    expected.push_back(e);
  }
  std::vector<TReplayRow> rows;
  int begins = 0;
  const TReplayResult result = ReplayLogFile(
      path,
      [&] {
        EXPECT_TRUE(rows.empty());
        ++begins;
      },
      [&](const TReplayRow& row) { rows.push_back(row); });
  EXPECT_TRUE(result.Opened);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(result.Error, QString());
  EXPECT_EQ(result.DateText, QStringLiteral("2024-03-05"));
  EXPECT_EQ(result.ProcessTemperature, QStringLiteral("56"));
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // Half a second of tolerance, since the row start writes times to the whole second.
    EXPECT_NEAR(rows[i].X, expected[i].x + (i >= 4 ? 1 : 0), 0.5 / kDay);  // midnight after row 3
    for (unsigned k = 0; k < unsigned(channels); ++k) {
      EXPECT_EQ(bool(rows[i].Fields & (1u << k)), expected[i].ys[k].has_value()) << k;
      if (expected[i].ys[k]) {
        EXPECT_DOUBLE_EQ(rows[i].Y[k], *expected[i].ys[k]) << k;
      }
    }
  }
  // Row 4 carries the P, so the state is that of a P and StartX is the row's X.
  EXPECT_EQ(result.MarkerState, 11);
  EXPECT_EQ(result.StartX, rows[4].X);
}

// A missing file, a directory, a FIFO and /dev/zero leave Opened false with the error text, and
// neither callback runs.
TEST(LogReplayFile, FilesThatCannotBeRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const struct {
    QString path;
    QString error;
  } cases[] = {
      {dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("File not found")},
      {dir.path(), QStringLiteral("File access denied")},  // a directory
      {fifo, QStringLiteral("File access denied")},        // would block or never end
      {QStringLiteral("/dev/zero"), QStringLiteral("File access denied")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    bool called = false;
    const TReplayResult r = ReplayLogFile(
        c.path, [&] { called = true; }, [&](const TReplayRow&) { called = true; });
    EXPECT_FALSE(r.Opened);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_FALSE(called);
  }
}

// A bad time on row 2 stops reading, but the file counts as opened, row 1 is delivered and its P
// still sets the marker state.
TEST(LogReplayFile, BadTimeKeepsWhatWasRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("log.txt"));
  ASSERT_TRUE(WriteBytes(
      path, Header() + Row(1, On(10, 0, 0), {"+0020.0"}, 'P') + "2\t2024-03-05\t10:xx:00\t+0021.0\tN\r\n"));
  int rows = 0;
  const TReplayResult r = ReplayLogFile(path, {}, [&](const TReplayRow&) { ++rows; });
  EXPECT_TRUE(r.Opened);
  EXPECT_EQ(r.Error, QStringLiteral("'10:xx:00' is not a valid time"));
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(r.MarkerState, 11);
}

}  // namespace
