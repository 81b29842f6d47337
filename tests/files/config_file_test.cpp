/*
 * Checks the 49-line configuration file. ConfigurationBytes and SaveConfiguration write settings
 * as CR LF lines in a single-byte code page, and ParseConfiguration and LoadConfiguration read
 * them back on top of a base TSettings, which keeps every field the file does not hold. Parse
 * feeds bytes through a QBuffer, LinesOf splits a saved file into lines, and Join and WithLine
 * rebuild it with chosen lines changed. Distinct gives each kept field its own value, so a swapped
 * or dropped line shows up. The cases cover the exact layout, keyword and number rules, short,
 * long and damaged files, line ends, encoding and write failures.
 */
#include "files/config_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <climits>
#include <cstring>
#include <functional>
#include <random>

#include "files/code_page.h"
#include "frame/texts.h"
#include "test_files.h"

namespace {

// QBuffer takes a pointer to a modifiable array, so the const input is copied first. The buffer
// and the copy both live until ParseConfiguration returns.
TConfigLoad Parse(const QByteArray& bytes, const TSettings& base = StartSettings()) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return ParseConfiguration(buffer, base);
}

// The 49 lines of a file saved from `s`, without their line ends.
QList<QByteArray> LinesOf(const TSettings& s) {
  // Splitting on LF leaves an empty piece after the final line end, and each line keeps its CR.
  // For example "a\r\nb\r\n" splits into "a\r", "b\r" and "", which the next two steps turn into
  // "a" and "b".
  QList<QByteArray> lines = ConfigurationBytes(s).split('\n');
  lines.removeLast();                           // after the last line end
  for (QByteArray& line : lines) line.chop(1);  // the CR
  return lines;
}

// Every line, the last one included, gets `end`. Tests pass "\n" or "\r" here to try the other
// line ends.
QByteArray Join(const QList<QByteArray>& lines, const char* end = "\r\n") {
  QByteArray bytes;
  for (const QByteArray& line : lines) bytes.append(line).append(end);
  return bytes;
}

// A valid file from the start settings with line `n` (1-based) replaced.
QByteArray WithLine(int n, const QByteArray& text) {
  // n counts from 1, as the file's lines do. For example, WithLine(30, "x") replaces the
  // channel-count line.
  QList<QByteArray> lines = LinesOf(StartSettings());
  lines[n - 1] = text;
  return Join(lines);
}

// Settings with a distinct value in every field the file keeps.
TSettings Distinct() {
  TSettings s;
  s.ProcessTemperature = QStringLiteral("1200");
  for (int k = 1; k <= 9; ++k) {
    s.ChannelName[k] = QString::fromUtf8("Kanał %1").arg(k);
    s.HighLimit[k] = QStringLiteral("H%1").arg(k);
    s.LowLimit[k] = QStringLiteral("L%1").arg(k);
  }
  s.ChannelCount = 7;
  s.AlarmOn = {false, true, false, false, false, false, false, false, false, true};
  s.Floating = true;
  s.WindowMinutes = QStringLiteral("45");
  s.ManualRange = false;
  s.RangeLow = QStringLiteral("-10.5");
  s.RangeHigh = QStringLiteral("250");
  s.LineShown = {false, false, true, true, false, false, false, false, false, false};
  // The colours include -1 and INT_MIN, so both signs and the bottom of the 32-bit range are
  // written and read as they are.
  s.LineColour = {0, 255, 16711680, 32896, 0, -1, 65280, 8388608, 16777215, INT_MIN};
  s.PeriodMinutes = QStringLiteral("15");
  return s;
}

// Compares only the fields the file keeps. SCOPED_TRACE names the channel k that differs.
void ExpectSameKeptSettings(const TSettings& a, const TSettings& b) {
  EXPECT_EQ(a.ProcessTemperature, b.ProcessTemperature);
  for (int k = 1; k <= 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(a.ChannelName[k], b.ChannelName[k]);
    EXPECT_EQ(a.HighLimit[k], b.HighLimit[k]);
    EXPECT_EQ(a.LowLimit[k], b.LowLimit[k]);
    EXPECT_EQ(a.AlarmOn[k], b.AlarmOn[k]);
    EXPECT_EQ(a.LineShown[k], b.LineShown[k]);
    EXPECT_EQ(a.LineColour[k], b.LineColour[k]);
  }
  EXPECT_EQ(a.ChannelCount, b.ChannelCount);
  EXPECT_EQ(a.Floating, b.Floating);
  EXPECT_EQ(a.WindowMinutes, b.WindowMinutes);
  EXPECT_EQ(a.ManualRange, b.ManualRange);
  EXPECT_EQ(a.RangeLow, b.RangeLow);
  EXPECT_EQ(a.RangeHigh, b.RangeHigh);
  EXPECT_EQ(a.PeriodMinutes, b.PeriodMinutes);
}

TEST(ConfigFile, EveryLineOfTheLayout) {
  const QList<QByteArray> lines = LinesOf(Distinct());
  ASSERT_EQ(lines.size(), 49);
  const QByteArray kana = ToCodePage(QString::fromUtf8("Kanał "));
  const std::vector<QByteArray> expected = {
      "VRAXO - TALVEK-9 Mulichannel temperature logger. Configuration file", "1200", kana + "1", kana + "2",
      kana + "3", kana + "4", kana + "5", kana + "6", kana + "7", kana + "8", kana + "9",
      // Edit11..Edit28: the limits of channels 1, 5, 9, 8, 7, 4, 2, 6, 3, upper before lower.
      "H1", "L1", "H5", "L5", "H9", "L9", "H8", "L8", "H7", "L7", "H4", "L4", "H2", "L2", "H6", "L6", "H3",
      "L3", "7", "100000001", "00000", "0000", "plynacy", "45", "auto", "-10.5", "250", "011000000", "255",
      "16711680", "32896", "0", "-1", "65280", "8388608", "16777215", "-2147483648", "15"};
  for (int n = 1; n <= 49; ++n) EXPECT_EQ(lines[n - 1], expected[n - 1]) << "line " << n;
  // Each of the 49 lines, the last one included, ends in CR LF, and there is no extra line end.
  EXPECT_TRUE(ConfigurationBytes(Distinct()).endsWith("15\r\n"));
  EXPECT_EQ(ConfigurationBytes(Distinct()).count("\r\n"), 49);
}

TEST(ConfigFile, SavedSettingsLoadBackIntoOtherSettings) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(kConfigFileName));
  TSettings inverse = Distinct();  // the other state of every switch
  inverse.Floating = false;
  inverse.ManualRange = true;
  for (int k = 1; k <= 9; ++k) {
    inverse.AlarmOn[k] = !inverse.AlarmOn[k];
    inverse.LineShown[k] = !inverse.LineShown[k];
  }
  for (const TSettings& saved : {Distinct(), inverse}) {
    ASSERT_EQ(SaveConfiguration(path, saved), QString());
    TSettings base = StartSettings();  // differs from `saved` in every kept field
    base.ProcessInterval = QStringLiteral("77");
    base.PeriodSeconds = QStringLiteral("9");
    base.DelaySeconds = 5;
    base.MarkersShown = true;
    const TConfigLoad load = LoadConfiguration(path, base);
    ASSERT_TRUE(load.Ok) << load.Error.toStdString();
    ExpectSameKeptSettings(load.Settings, saved);
    // What the file does not keep stays as it was.
    EXPECT_EQ(load.Settings.ProcessInterval, QStringLiteral("77"));
    EXPECT_EQ(load.Settings.PeriodSeconds, QStringLiteral("9"));
    EXPECT_EQ(load.Settings.DelaySeconds, 5);
    EXPECT_TRUE(load.Settings.MarkersShown);
  }
  EXPECT_EQ(LinesOf(inverse)[33], "auto");
  EXPECT_EQ(LinesOf(inverse)[35], "reczny");
}

// Saving clamps the count to one digit: 0 and -3 are written as "1" and 12 as "9". Loading reads
// only the first character and turns 0 into 1.
TEST(ConfigFile, ChannelCountIsOneDigitAndZeroMeansOne) {
  for (int count = 1; count <= 9; ++count) {
    TSettings s = StartSettings();
    s.ChannelCount = count;
    EXPECT_EQ(LinesOf(s)[29], QByteArray::number(count));
    EXPECT_EQ(Parse(ConfigurationBytes(s)).Settings.ChannelCount, count);
  }
  for (int count : {0, -3}) {  // a track bar holds 1..9 only
    TSettings s = StartSettings();
    s.ChannelCount = count;
    EXPECT_EQ(LinesOf(s)[29], "1");
  }
  TSettings many = StartSettings();
  many.ChannelCount = 12;
  EXPECT_EQ(LinesOf(many)[29], "9");
  const struct {
    QByteArray line;
    int count;
  } cases[] = {{"0", 1}, {"10", 1}, {"9abc", 9}, {"3 ", 3}};
  for (const auto& c : cases) {
    const TConfigLoad load = Parse(WithLine(30, c.line));
    EXPECT_TRUE(load.Ok) << c.line.constData();
    EXPECT_EQ(load.Settings.ChannelCount, c.count) << c.line.constData();
  }
}

TEST(ConfigFile, ChannelCountThatIsNoDigitStopsTheLoad) {
  const struct {
    QByteArray file;
    QString error;
  } cases[] = {
      {WithLine(30, "x"), QStringLiteral("'x' is not a valid integer value")},
      {WithLine(30, " 5"), QStringLiteral("' ' is not a valid integer value")},
      {WithLine(30, "-1"), QStringLiteral("'-' is not a valid integer value")},
      {WithLine(30, ""), QStringLiteral("'' is not a valid integer value")},
      {WithLine(30, ToCodePage(QString::fromUtf8("ł"))),
       QString::fromUtf8("'ł' is not a valid integer value")},
      {Join(LinesOf(StartSettings()).mid(0, 29)),
       QStringLiteral("'' is not a valid integer value")},  // no line 30
      {QByteArray(), QStringLiteral("'' is not a valid integer value")},
  };
  for (const auto& c : cases) {
    TSettings base = StartSettings();
    base.ProcessTemperature = QStringLiteral("base");
    const TConfigLoad load = Parse(c.file, base);
    EXPECT_FALSE(load.Ok);
    EXPECT_EQ(load.Error, c.error);
  }
}

// Floating is on only for exactly "plynacy". ManualRange is off only for exactly "auto", so
// anything else, an empty line included, means manual.
TEST(ConfigFile, KeywordsCompareExactly) {
  const struct {
    QByteArray line34;
    bool floating;
  } floating[] = {{"plynacy", true}, {"plynacy ", false}, {"Plynacy", false}, {" plynacy", false},
                  {"auto", false},   {"", false},         {"reczny", false}};
  for (const auto& c : floating) {
    TSettings base = StartSettings();
    // Each base starts opposite to the expected value, so the result must come from the line and
    // not from the base.
    base.Floating = !c.floating;
    EXPECT_EQ(Parse(WithLine(34, c.line34), base).Settings.Floating, c.floating)
        << '"' << c.line34.constData() << '"';
  }
  const struct {
    QByteArray line36;
    bool manual;
  } manual[] = {{"auto", false},  {"auto ", true}, {"Auto", true},   {"reczny", true},
                {"Reczny", true}, {"", true},      {"plynacy", true}};
  for (const auto& c : manual) {
    TSettings base = StartSettings();
    base.ManualRange = !c.manual;
    EXPECT_EQ(Parse(WithLine(36, c.line36), base).Settings.ManualRange, c.manual)
        << '"' << c.line36.constData() << '"';
  }
}

TEST(ConfigFile, BoxLinesReadOneCharacterPerChannel) {
  const struct {
    QByteArray line;
    const char* on;  // channels 1..9
  } cases[] = {{"11", "110000000"},       {"100000001", "100000001"},    {"", "000000000"},
               {"121 1", "101010000"},    {"111111111111", "111111111"}, {"0000000001", "000000000"},
               {" 11111111", "011111111"}};
  for (const auto& c : cases) {
    for (int line : {31, 39}) {
      TSettings base = StartSettings();
      // The base has every box on, so each off in the result must come from the line.
      base.AlarmOn.fill(true);
      base.LineShown.fill(true);
      const TSettings s = Parse(WithLine(line, c.line), base).Settings;
      for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(line == 31 ? s.AlarmOn[k] : s.LineShown[k], c.on[k - 1] == '1')
            << "line " << line << " \"" << c.line.constData() << "\" channel " << k;
    }
  }
}

TEST(ConfigFile, ColourLinesAreSignedWholeNumbers) {
  const struct {
    QByteArray line;
    TColor colour;
  } good[] = {{"255", 255},
              {"16711680", 16711680},
              {"32896", 32896},
              {"-1", -1},
              {"+7", 7},
              {"  \t 42", 42},
              {"42 red", 42},
              {"42\tanything at all", 42},
              {"-2147483648", INT_MIN},
              {"2147483647", INT_MAX},
              {"", 0},
              {"   ", 0},
              {"007", 7}};
  for (const auto& c : good) {
    const TConfigLoad load = Parse(WithLine(45, c.line));
    EXPECT_TRUE(load.Ok) << '"' << c.line.constData() << '"';
    EXPECT_EQ(load.Settings.LineColour[6], c.colour) << '"' << c.line.constData() << '"';
  }
  const QByteArray bad[] = {
      "x", "12x", "0x10", "-", "+", "1.5", "--1", "2147483648", "-2147483649", "99999999999999999999", "1,5"};
  for (const QByteArray& line : bad) {
    const TConfigLoad load = Parse(WithLine(40, line));
    EXPECT_FALSE(load.Ok) << line.constData();
    EXPECT_EQ(load.Error, QStringLiteral("Invalid numeric input"));
  }
}

TEST(ConfigFile, LinesPastTheEndReadAsEmpty) {
  QList<QByteArray> lines = LinesOf(Distinct()).mid(0, 30);  // ends after the channel count
  TSettings base = Distinct();
  base.AlarmOn.fill(true);
  base.LineShown.fill(true);
  base.ManualRange = false;
  for (const char* end : {"\r\n", ""}) {  // with and without the last line end
    QByteArray file = Join(lines);
    // Drops the final CR LF, so the last line has no line end at all.
    if (!*end) file.chop(2);
    const TConfigLoad load = Parse(file, base);
    ASSERT_TRUE(load.Ok) << load.Error.toStdString();
    const TSettings& s = load.Settings;
    EXPECT_EQ(s.ChannelCount, 7);
    EXPECT_EQ(s.LowLimit[3], QStringLiteral("L3"));  // line 29, the last one there
    for (int k = 1; k <= 9; ++k) {
      EXPECT_FALSE(s.AlarmOn[k]);
      EXPECT_FALSE(s.LineShown[k]);
      EXPECT_EQ(s.LineColour[k], 0);
    }
    EXPECT_FALSE(s.Floating);
    EXPECT_TRUE(s.ManualRange);  // an empty line is not "auto"
    EXPECT_EQ(s.WindowMinutes, QString());
    EXPECT_EQ(s.RangeLow, QString());
    EXPECT_EQ(s.RangeHigh, QString());
    EXPECT_EQ(s.PeriodMinutes, QString());
  }
}

// An empty text line loads as an empty string rather than keeping the base's value, and the lines
// after it keep their places.
TEST(ConfigFile, EmptyTextLinesLoadEmpty) {
  TSettings s = Distinct();
  s.LowLimit[3].clear();  // line 29
  s.ChannelName[5].clear();
  const QList<QByteArray> lines = LinesOf(s);
  EXPECT_EQ(lines[28], QByteArray());
  const TConfigLoad load = Parse(ConfigurationBytes(s), Distinct());
  ASSERT_TRUE(load.Ok);
  EXPECT_EQ(load.Settings.LowLimit[3], QString());
  EXPECT_EQ(load.Settings.ChannelName[5], QString());
  EXPECT_EQ(load.Settings.HighLimit[3], QStringLiteral("H3"));
}

TEST(ConfigFile, FirstLineMayHoldAnything) {
  for (const QByteArray& first :
       {QByteArray(), QByteArray("anything"), QByteArray(100000, '\xff'), QByteArray("\0\x01\x02", 3)}) {
    const TConfigLoad load = Parse(WithLine(1, first), StartSettings());
    EXPECT_TRUE(load.Ok);
    ExpectSameKeptSettings(load.Settings, StartSettings());
  }
}

// Names are written and read back whole at every length up to 32767, with no cut at 32 or 40
// characters.
TEST(ConfigFile, LongNameIsKeptWhole) {
  for (int length : {32, 33, 40, 32767}) {
    TSettings s = StartSettings();
    s.ChannelName[4] = QString(length, QLatin1Char('n')).replace(0, 4, QStringLiteral("Name"));
    const TConfigLoad load = Parse(ConfigurationBytes(s));
    ASSERT_TRUE(load.Ok);
    EXPECT_EQ(load.Settings.ChannelName[4], s.ChannelName[4]) << length;
  }
}

TEST(ConfigFile, PolishLettersAreOneByteEachOnDisk) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(kConfigFileName));
  TSettings s = StartSettings();
  s.ChannelName[1] = QString::fromUtf8("Łódź żółć ĄĘŚ");
  s.ProcessTemperature = QString::fromUtf8("ł");
  ASSERT_EQ(SaveConfiguration(path, s), QString());
  const QByteArray bytes = ReadBytes(path);
  EXPECT_TRUE(bytes.contains("\r\n\xB3\r\n")) << "line 2";
  EXPECT_TRUE(
      bytes.contains("\r\n\xA3\xF3"
                     "d\x9F \xBF\xF3\xB3\xE6 \xA5\xCA\x8C\r\n"))
      << "line 3";
  const TConfigLoad load = LoadConfiguration(path, StartSettings());
  ASSERT_TRUE(load.Ok);
  EXPECT_EQ(load.Settings.ChannelName[1], s.ChannelName[1]);
  EXPECT_EQ(load.Settings.ProcessTemperature, s.ProcessTemperature);
}

TEST(ConfigFile, EveryByteOfATextLineSurvivesLoadAndSave) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') all.append(char(b));
  const TConfigLoad load = Parse(WithLine(5, all));
  ASSERT_TRUE(load.Ok);
  EXPECT_EQ(LinesOf(load.Settings)[4], all);
}

// A character the code page lacks becomes one '?', so the emoji and the Cyrillic letter each give
// one. Each CR or LF inside a name becomes a space, which keeps the file at 49 lines.
TEST(ConfigFile, WhatTheCodePageLacksIsWrittenAsQuestionMark) {
  TSettings s = StartSettings();
  s.ChannelName[2] = QString::fromUtf8("Pump 😀 Ж");
  s.ChannelName[3] = QString::fromUtf8("two\r\nlines\nthree");  // would shift every later line
  const QList<QByteArray> lines = LinesOf(s);
  ASSERT_EQ(lines.size(), 49);
  EXPECT_EQ(lines[3], "Pump ? ?");
  EXPECT_EQ(lines[4], "two  lines three");
  const TConfigLoad load = Parse(ConfigurationBytes(s));
  ASSERT_TRUE(load.Ok);
  EXPECT_EQ(load.Settings.ChannelName[4], s.ChannelName[4]);  // the following lines stay in place
  EXPECT_EQ(load.Settings.PeriodMinutes, s.PeriodMinutes);
}

// CR LF, LF and CR each end one line, whether used alone or mixed line by line.
TEST(ConfigFile, AnyLineEndReadsTheSame) {
  const QList<QByteArray> lines = LinesOf(Distinct());
  for (const char* end : {"\r\n", "\n", "\r"}) {
    const TConfigLoad load = Parse(Join(lines, end), StartSettings());
    ASSERT_TRUE(load.Ok) << load.Error.toStdString();
    ExpectSameKeptSettings(load.Settings, Distinct());
  }
  QByteArray mixed;
  for (int n = 0; n < lines.size(); ++n)
    mixed.append(lines[n]).append(n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\n" : "\r");
  ExpectSameKeptSettings(Parse(mixed, StartSettings()).Settings, Distinct());
  // LF CR is two line ends: everything after it moves down one line.
  QList<QByteArray> shifted = lines;
  shifted[1] = lines[1] + "\n";
  const TSettings s = Parse(Join(shifted, "\r"), StartSettings()).Settings;
  EXPECT_EQ(s.ChannelName[1], QString());
  EXPECT_EQ(s.ChannelName[2], FromCodePage(lines[2]));
}

// A missing file gives "File not found" and returns the base settings. A directory under the
// file's name gives "File access denied".
TEST(ConfigFile, MissingOrUnreadableFile) {
  QTemporaryDir dir;
  TSettings base = StartSettings();
  base.ProcessTemperature = QStringLiteral("kept");
  TConfigLoad load = LoadConfiguration(dir.filePath(QString::fromLatin1(kConfigFileName)), base);
  EXPECT_FALSE(load.Ok);
  EXPECT_EQ(load.Error, QStringLiteral("File not found"));
  EXPECT_EQ(load.Settings.ProcessTemperature, QStringLiteral("kept"));

  load = LoadConfiguration(dir.path(), base);  // a directory under the name
  EXPECT_FALSE(load.Ok);
  EXPECT_EQ(load.Error, QStringLiteral("File access denied"));
}

// A path inside a missing directory gives "File not found", a directory gives "File access
// denied", and /dev/full, which reports no space on every write, gives "Disk full".
TEST(ConfigFile, SaveFailures) {
  QTemporaryDir dir;
  EXPECT_EQ(SaveConfiguration(dir.filePath(QStringLiteral("gone/config.nexo")), StartSettings()),
            QStringLiteral("File not found"));
  EXPECT_EQ(SaveConfiguration(dir.path(), StartSettings()), QStringLiteral("File access denied"));
  EXPECT_EQ(SaveConfiguration(QStringLiteral("/dev/full"), StartSettings()), QStringLiteral("Disk full"));
}

TEST(ConfigFile, FailedSaveLeavesTheBytesWrittenBeforeTheFailure) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(kConfigFileName));
  ASSERT_TRUE(WriteBytes(path, QByteArray(5000, 'x')));  // an older, longer file: cut first
  QString error;
  {
    // TFileSizeLimit caps file size at 100 bytes for this scope. The save cuts the older 5000-byte
    // file first, so exactly the first 100 bytes of the new content remain, and the error is the
    // system's text for EFBIG.
    TFileSizeLimit limit(100);
    error = SaveConfiguration(path, Distinct());
  }
  EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EFBIG)));
  EXPECT_EQ(ReadBytes(path), ConfigurationBytes(Distinct()).left(100));
}

TEST(ConfigFile, DamagedFilesLoadOrFailClearly) {
  // A fixed seed makes the garbage files the same on every run.
  std::mt19937 random(20240305);
  const QByteArray good = ConfigurationBytes(Distinct());
  std::vector<QByteArray> files;
  for (int size : {1, 2, 49, 200, 4096, 100000}) {
    QByteArray garbage(size, '\0');
    for (char& c : garbage) c = char(random());
    files.push_back(garbage);
  }
  files.push_back(QByteArray(49, '\n'));   // 49 empty lines
  files.push_back(QByteArray(100, '\r'));  // lone CRs only
  QByteArray manyLines;
  for (int n = 0; n < 10000; ++n) manyLines.append(QByteArray::number(n % 10)).append("\r\n");
  files.push_back(manyLines);  // 10 000 lines
  QByteArray bigLines;
  for (int n = 0; n < 49; ++n) bigLines.append(QByteArray(1 << 20, char('0' + n % 10))).append("\r\n");
  files.push_back(bigLines);  // 1 MB lines
  QByteArray withNul = good;
  // Replaces the first letter of channel 1's name with NUL, so that name loads as NUL followed by
  // the rest of it.
  withNul[good.indexOf("Kana")] = '\0';
  files.push_back(withNul);  // a NUL in a name
  // Cuts the good file after 1, 100 and 300 bytes, and one byte short of whole, which drops the
  // final LF.
  for (int cut : {1, 100, 300, int(good.size()) - 1}) files.push_back(good.left(cut));

  for (size_t i = 0; i < files.size(); ++i) {
    const TConfigLoad load = Parse(files[i]);
    // Every file either loads or fails with a non-empty error. One that loads has a count in 1..9
    // and must save and reload to the same kept settings.
    EXPECT_TRUE(load.Ok || !load.Error.isEmpty()) << "file " << i;
    if (load.Ok) {
      EXPECT_GE(load.Settings.ChannelCount, 1) << "file " << i;
      EXPECT_LE(load.Settings.ChannelCount, 9) << "file " << i;
      // What loads saves and loads again to the same settings.
      ExpectSameKeptSettings(Parse(ConfigurationBytes(load.Settings)).Settings, load.Settings);
    }
  }
  // The ones whose outcome is known.
  EXPECT_EQ(Parse(manyLines).Settings.PeriodMinutes, QStringLiteral("8"));  // line 49 holds "48" % 10
  const TConfigLoad big = Parse(bigLines);
  EXPECT_EQ(big.Settings.ChannelName[1].size(), 1 << 20);
  EXPECT_EQ(big.Settings.ChannelCount, 9);  // line 30 is all "9"
  EXPECT_FALSE(big.Ok);                     // line 40 is a million "9": no 32-bit number
  EXPECT_EQ(big.Error, QStringLiteral("Invalid numeric input"));
  const TConfigLoad nul = Parse(withNul);
  ASSERT_TRUE(nul.Ok);
  EXPECT_EQ(nul.Settings.ChannelName[1], QString(QChar(0)) + QString::fromUtf8("anał 1"));
}

TEST(ConfigFile, OverlongLinesAreCutAndTheRestLoads) {
  // Lines are cut at 4 MiB, so `kept` is the name plus the tail up to that length. The 5 MiB tail
  // makes every changed line longer than that.
  const QByteArray tail(5 << 20, 'a');  // makes a line longer than any the program keeps
  const TSettings saved = Distinct();
  const TSettings start = StartSettings();
  const QByteArray name = ToCodePage(QString::fromUtf8("Kanał 5"));
  const QString kept = FromCodePage((name + tail).left(4 * 1024 * 1024));
  const struct {
    int line;
    QByteArray text;
    std::function<void(TSettings&)> expect;  // what the line gives, on top of `saved`
  } cases[] = {
      {1, tail, [](TSettings&) {}},
      {32, tail, [](TSettings&) {}},
      {33, tail, [](TSettings&) {}},
      {7, name + tail, [&](TSettings& s) { s.ChannelName[5] = kept; }},
      {30, "3" + tail, [](TSettings& s) { s.ChannelCount = 3; }},
      {34, "plynacy" + tail, [](TSettings& s) { s.Floating = false; }},
      {40, "  16711680 " + tail, [](TSettings& s) { s.LineColour[1] = Rgb(0, 0, 255); }},
  };
  for (const auto& c : cases) {
    QList<QByteArray> lines = LinesOf(saved);
    lines[c.line - 1] = c.text;
    const TConfigLoad load = Parse(Join(lines), start);
    ASSERT_TRUE(load.Ok) << c.line << ": " << load.Error.toStdString();
    TSettings expected = saved;
    c.expect(expected);
    ExpectSameKeptSettings(load.Settings, expected);
  }
}

TEST(ConfigFile, ReadErrorOfTheDeviceFailsTheLoad) {
  // The buffer is never opened, so the first read fails and the load reports failure with some
  // error text.
  QBuffer closed;  // never opened: every read fails
  const TConfigLoad load = ParseConfiguration(closed, StartSettings());
  EXPECT_FALSE(load.Ok);
  EXPECT_FALSE(load.Error.isEmpty());
}

}  // namespace
