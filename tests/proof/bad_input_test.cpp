// Bad input in everything the program reads: the meter's bytes, config.nexo at start, logs opened
// for replay, every field a user can type into while measuring runs, and the file names of the
// dialogs. Each gets its documented lenient reading or a clear message; measuring goes on, no
// reading is lost, nothing crashes or hangs.
#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <algorithm>
#include <ctime>
#include <random>

#include "../e2e/measuring_fixture.h"
#include "files/code_page.h"
#include "files/config_file.h"
#include "files/log_file.h"
#include "files/log_replay.h"
#include "frame/texts.h"
#include "proof/build_kind.h"
#include "proof/log_check.h"
#include "proof/scratch_disk.h"
#include "proof/shown_readings.h"
#include "ui/chart/chart.h"

namespace {

QString Repeat(const char* text, int times) { return QString::fromUtf8(text).repeated(times); }

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray RandomBytes(int size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(size, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

class BadInputTest : public MeasuringTest {
 protected:
  void StartMeasuring(std::vector<std::string> simArgs = {"--channel", "1=ramp:20:5", "--channel",
                                                          "2=const:-12.5"}) {
    TSettings s = StartSettings();
    s.ChannelCount = 3;
    for (int k = 1; k <= 9; ++k) s.LineShown[k] = true;
    StartWith(std::move(simArgs), s);
    if (kWindowsShown) Form1().show();
    Find<QPushButton>(Form1(), "Button1")
        ->click();  // markers shown: the process temperature line is drawn with its text
    ASSERT_TRUE(Connect());
    shown_ = std::make_unique<TShownReadings>(Form1());
    // Connect at the fixture's pace, measuring 100 times as fast as real time.
    fast_ = std::make_unique<TAcceleratedClock>(clock_->Now(), 100.0);
    clocks_.Use(fast_.get());
    Press();
    ASSERT_TRUE(WaitForRows(1));
    startRedrawMs_ = RedrawCpuMs();
  }

  double RedrawCpuMs() {
    const double before = ThreadCpuMs();
    Find<TChart>(Form1(), "Chart1")->Plot()->replot();
    return ThreadCpuMs() - before;
  }

  int CompleteRows() { return int(Log().count("\r\n")) - 3; }

  // Measuring goes on for two more rows, and a redraw of the chart with what the fields now hold
  // costs the window's thread less than 100 ms of processor time, or ten times what a redraw with
  // the start's texts cost, whichever is more: a text that the chart lays out whole costs seconds,
  // a processor slowed by its neighbours costs both redraws alike.
  void ExpectMeasuringGoesOn(const std::string& what) {
    const int rows = CompleteRows();
    EXPECT_TRUE(WaitUntil([&] { return CompleteRows() >= rows + 2; }, 30000)) << what;
    const double took = RedrawCpuMs();
    if (kTimesHold) {
      EXPECT_LT(took, std::max(100.0, 10 * startRedrawMs_)) << what << ": a redraw took " << took << " ms";
    }
    EXPECT_EQ(Caption(), Tr("&Suspend", "&Wstrzymaj")) << what;
  }

  static double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  }

  // Measuring stopped: the log of `log` is whole, and every reading shown in the fields of its
  // channels is in it, in order (texts a user typed into a field are left out).
  void ExpectNothingLost(const QString& log, int channels, TValueRule rule) {
    program_.Measuring->Shutdown();
    const QByteArray bytes = ReadFile(log);
    const TLogCheck check = CheckLog(bytes, channels, rule);
    EXPECT_EQ(check.Error.toStdString(), "");
    const TLoggedReadings logged = LoggedReadings(bytes, channels, shown_->Initial());
    std::vector<TReading> shown;
    auto shownNow = [&] {
      shown.clear();
      for (const TReading& r : shown_->Shown())
        if (r.Channel <= channels && std::find(typed_.begin(), typed_.end(), r) == typed_.end())
          shown.push_back(r);
      return shown.size() >= logged.Readings.size();
    };
    WaitUntil(shownNow, 5000);
    shownNow();
    EXPECT_EQ(SameReadings(shown, logged.Readings), shown.size());
    EXPECT_EQ(shown.size(), logged.Readings.size());
    for (int k = 1; k <= channels; ++k)
      EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->PointCount(k), logged.Points[k]) << k;
  }

  std::unique_ptr<TAcceleratedClock> fast_;
  std::unique_ptr<TShownReadings> shown_;
  double startRedrawMs_ = 0;  // processor time of a redraw with the start's texts
  std::vector<TReading> typed_;  // texts typed into the value fields
};

// The meter's bytes: garbage (1 to 80 random bytes, zero bytes, line ends and tabs among them),
// silent, late and garbage replies at random. A value text is what came before the first control
// character, at most seven characters; it is shown and logged as it came, its temperature read by
// the lenient rule; a silent meter gives the placeholder and leaves its field as it was.
TEST_F(BadInputTest, GarbageAndMissingRepliesAreShownAndLoggedAsTheyCame) {
  StartMeasuring(
      {"--seed", "7", "--channel", "1=garbage", "--channel", "2=ramp:20:5", "--faults", "3:0.3:15"});
  ASSERT_TRUE(WaitForRows(40));
  const TLogCheck check = CheckLog(Log(), 3, TValueRule::Lenient);
  EXPECT_GT(check.Irregular, 0);
  EXPECT_GT(check.Placeholders, 0);
  EXPECT_EQ(dialogs_.Messages().size(), 1u) << "only the instrument's name was shown";
  ExpectNothingLost(Path(QString::fromLatin1(kDefaultLogName)), 3, TValueRule::Lenient);
}

struct TFieldCase {
  const char* Field;
  QString Text;
};

// The settings window's fields and the main window's period fields, each given texts that are no
// number, out of range, enormous or in other scripts. The cycle reads them at every row.
TEST_F(BadInputTest, EveryTypedFieldTakesAnyTextWhileMeasuring) {
  StartMeasuring();
  Find<QCheckBox>(Form3(), "CheckBox1")->setChecked(true);   // floating window: Edit10 is read
  Find<QCheckBox>(Form3(), "CheckBox11")->setChecked(true);  // manual range: Edit31 and Edit32 are read
  AlarmBox(Form3(), 1)->setChecked(true);
  AlarmBox(Form3(), 2)->setChecked(true);
  const QString huge = Repeat("9", 32767);
  const std::vector<TFieldCase> cases = {
      {"Edit10", QStringLiteral("abc")},
      {"Edit10", QStringLiteral("-5")},
      {"Edit10", QStringLiteral("0")},
      {"Edit10", QStringLiteral("99999999999")},
      {"Edit10", QStringLiteral("2147483647")},
      {"Edit10", QStringLiteral("1e3")},
      {"Edit10", QStringLiteral(" 7 ")},
      {"Edit30", QStringLiteral("abc")},
      {"Edit30", QStringLiteral("-1")},
      {"Edit30", QStringLiteral("2147483647")},
      {"Edit29", QString()},
      {"Edit29", QStringLiteral("abc")},
      {"Edit29", QStringLiteral("-2147483648")},
      {"Edit29", QStringLiteral("2147483647")},
      {"Edit29", huge},
      {"Edit29", QString::fromUtf8("ąęśćżźół")},
      {"Edit31", QStringLiteral("abc")},
      {"Edit31", QStringLiteral("1e308")},
      {"Edit32", QStringLiteral("-1e308")},
      {"Edit31", QStringLiteral("inf")},
      {"Edit32", QStringLiteral("nan")},
      {"Edit31", QStringLiteral("5")},
      {"Edit32", QStringLiteral("5")},
      {"Edit31", QStringLiteral("-1e200")},
      {"Edit32", QStringLiteral("1e200")},
      {"Edit31", QStringLiteral("0.1")},
      {"Edit32", QStringLiteral("0.1000000000000001")},
      {"Edit31", QStringLiteral("1,5")},
      {"Edit32", huge},
      {"Edit11", QStringLiteral("abc")},
      {"Edit12", QStringLiteral("1e999")},
      {"Edit11", QStringLiteral("-1e999")},
      {"Edit23", QStringLiteral("nan")},
      {"Edit24", QStringLiteral("nan")},
      {"Edit11", huge},
      {"Edit1", Repeat("Ż", 32767)},
      {"Edit2", QString::fromUtf8("kanał 😀 温度")},
      {"Edit3", QStringLiteral("tab\there\r\nand a line break")},
  };
  for (const TFieldCase& c : cases) {
    QLineEdit* field = Form3().findChild<QLineEdit*>(QString::fromLatin1(c.Field));
    ASSERT_NE(field, nullptr) << c.Field;
    field->setText(c.Text);
    ExpectMeasuringGoesOn(std::string(c.Field) + " = '" + c.Text.left(40).toStdString() + "'");
  }
  // The main window's measuring period: a text that is no whole number of at least 1 counts as 0.
  for (const QString& text : {QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("99999999999"),
                              QStringLiteral("1e3"), QStringLiteral(" 5"), huge}) {
    Find<QLineEdit>(Form1(), "Edit1")->setText(text);
    Find<QLineEdit>(Form1(), "Edit2")->setText(text);
    ExpectMeasuringGoesOn("period '" + text.left(40).toStdString() + "'");
  }
  Find<QPushButton>(Form3(), "BitBtn1")->click();  // the names go to the labels, boxes and the chart's lines
  ExpectMeasuringGoesOn("names applied");
  // The value fields take typing too; nothing reads them, and the next reading replaces the text.
  typed_ = {{1, "abc"}};  // channel 7 is not measured
  ValueField(Form1(), 1)->setText(QStringLiteral("abc"));
  ValueField(Form1(), 7)->setText(QString::fromUtf8("łódź"));
  ExpectMeasuringGoesOn("typed into the value fields");
  EXPECT_NE(ValueField(Form1(), 1)->text(), QStringLiteral("abc"));
  EXPECT_EQ(NameLabel(Form1(), 3)->text(), QStringLiteral("tab\there\r\nand a line break"));
  EXPECT_EQ(dialogs_.Messages().size(), 1u) << "only the instrument's name was shown";
  ExpectNothingLost(Path(QString::fromLatin1(kDefaultLogName)), 3, TValueRule::Strict);
}

// A single-line field keeps the line breaks of a pasted text ("56" copied from a spreadsheet cell
// comes with one). The process temperature text goes into the log's header, whose layout must hold.
TEST_F(BadInputTest, ALineBreakPastedIntoTheProcessTemperatureKeepsTheLogReadable) {
  TSettings s = StartSettings();
  s.ChannelCount = 2;
  StartWith({}, s);
  Find<QLineEdit>(Form3(), "Edit29")->setText(QStringLiteral("56\r\n"));
  ASSERT_TRUE(Connect());
  Press();
  ASSERT_TRUE(WaitForRows(3));
  Press();
  const QByteArray log = Log();
  const TReplayResult replay = ReplayLog(log, {});
  EXPECT_EQ(replay.Error.toStdString(), "");  // was "'' is not a valid time", at the first row
  EXPECT_EQ(replay.Rows, Rows().size());
  EXPECT_EQ(replay.ProcessTemperature, QStringLiteral("56  "));
  const TLogCheck check = CheckLog(log, 2, TValueRule::Strict);
  EXPECT_EQ(check.Error.toStdString(), "");
  EXPECT_GE(check.Rows, 3);
}

struct TNameCase {
  const char* What;
  QString Name;
  QString Message;  // "" when the name works
};

// Save as, while measuring is suspended: a name that works takes the log over and measuring goes on
// in it; any other gives a message with the system's reason and logging stays where it was.
TEST_F(BadInputTest, SaveAsNamesGiveTheirFileOrAClearMessage) {
  StartMeasuring();
  TScratchDisk stick(Path(QStringLiteral("stick")), 1 << 20);
  if (!stick.MakeReadOnly())
    std::printf("no disk can be mounted here: the write-protected one is left out\n");
  const std::vector<TNameCase> cases = {
      {"a folder that does not exist", Path(QStringLiteral("brak/folderu/pomiar.txt")),
       QStringLiteral("File not found")},
      {"a name too long for the system", Path(Repeat("a", 300) + QStringLiteral(".txt")),
       QStringLiteral("File name too long")},
      {"an existing folder", Path(QString()), QStringLiteral("File access denied")},
      {"a file taken for a folder", Path(QStringLiteral("config.nexo/pomiar.txt")),
       QStringLiteral("Not a directory")},
      {"a write-protected disk", Path(QStringLiteral("stick/pomiar.txt")),
       QStringLiteral("File access denied")},
      {"Polish letters and blanks", Path(QString::fromUtf8("pomiar łódź żółć ĄĘŚ.txt")), QString()},
      {"a new folder's name with Polish letters", Path(QString::fromUtf8("nowy folder ąę/pomiar.txt")),
       QStringLiteral("File not found")},
      {"other scripts", Path(QString::fromUtf8("温度 😀.txt")), QString()},
  };
  for (const TNameCase& c : cases) {
    if (c.Name.startsWith(stick.Folder()) && !stick.Mounted()) continue;
    Press();  // Suspend
    const QString before = program_.State.Files.LogFileName.Get();
    const size_t messages = dialogs_.Messages().size();
    dialogs_.FileAnswers = {c.Name};
    Find<QAction>(Form1(), "Zapisz1")->trigger();
    ASSERT_TRUE(Settled()) << c.What;
    if (c.Message.isEmpty()) {
      EXPECT_EQ(dialogs_.Messages().size(), messages) << c.What;
      EXPECT_EQ(program_.State.Files.LogFileName.Get(), c.Name) << c.What;
      EXPECT_TRUE(Form1().windowTitle().endsWith(c.Name)) << c.What;
    } else {
      ASSERT_EQ(dialogs_.Messages().size(), messages + 1) << c.What;
      EXPECT_EQ(dialogs_.Messages().back().Text.toStdString(), c.Message.toStdString()) << c.What;
      EXPECT_EQ(program_.State.Files.LogFileName.Get(), before) << c.What;
    }
    Press();  // Resume
    const QString log = program_.State.Files.LogFileName.Get();
    const int rows = int(ReadFile(log).count("\r\n"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(log).count("\r\n") >= rows + 2; }, 30000)) << c.What;
  }
  // The last copy holds the whole run, and every reading shown.
  ExpectNothingLost(program_.State.Files.LogFileName.Get(), 3, TValueRule::Strict);
}

struct TLogCase {
  const char* What;
  QByteArray Bytes;
};

// Open, before measuring: whatever the file holds, the chart gets exactly the points the log reader
// finds in it, and a row whose time is no time of day ends the replay with its message.
TEST_F(BadInputTest, DamagedLogsAreDrawnAsFarAsTheyReadOrGiveTheirMessage) {
  WriteConfig();
  ASSERT_EQ(Start(), 0);
  const double day = start_;
  const QByteArray header = HeaderLines(day, QStringLiteral("56"));
  QByteArray rows;
  for (int n = 0; n < 20; ++n)
    rows += RowStart(n, day + n / 1440.0) + "+0021.5\t?0000.0\t-0003.2\t" + (n == 7 ? "P" : "N") + "\r\n";
  const QByteArray good = header + rows;
  QByteArray badTime = good;
  badTime.insert(header.size() + rows.indexOf("\r\n", 400) + 2, "21\t2024-03-05\t25:61:00\t+0021.5\tN\r\n");
  QByteArray manyFields = header + RowStart(0, day);
  for (int k = 0; k < 10000; ++k) manyFields += "+0001.0\t";
  const std::vector<TLogCase> cases = {
      {"an empty file", QByteArray()},
      {"the header only", header},
      {"a log cut inside its header", header.left(40)},
      {"a log cut inside a row", good.left(good.size() - 20)},
      {"a row whose time is no time of day", badTime},
      {"lone LF line ends", QByteArray(good).replace("\r\n", "\n")},
      {"lone CR line ends", QByteArray(good).replace("\r\n", "\r")},
      {"a row of ten thousand values", manyFields + "N\r\n" + rows},
      {"one line of 8 MB", QByteArray(8 << 20, 'x')},
      {"zero bytes", QByteArray(1 << 20, '\0')},
      {"random bytes", RandomBytes(1 << 16, 1)},
      {"random bytes after a good header", header + RandomBytes(1 << 16, 2)},
      {"random bytes in row form", header + RowStart(0, day) + RandomBytes(1 << 12, 3).replace('\n', '\t')},
  };
  for (const TLogCase& c : cases) {
    const QString name = Path(QString::fromUtf8("stary pomiar żółć.txt"));
    WriteFile(name, c.Bytes);
    // What the program's reader makes of it.
    std::array<long long, 9> points{};
    const TReplayResult expected = ReplayLog(c.Bytes, [&points](const TReplayRow& row) {
      for (int k = 0; k < 9; ++k) points[size_t(k)] += (row.Fields >> k) & 1u;
    });
    const size_t messages = dialogs_.Messages().size();
    dialogs_.FileAnswers = {name};
    Find<QAction>(Form1(), "Otwrz1")->trigger();
    if (expected.Error.isEmpty()) {
      EXPECT_EQ(dialogs_.Messages().size(), messages) << c.What;
    } else {
      ASSERT_EQ(dialogs_.Messages().size(), messages + 1) << c.What;
      EXPECT_EQ(dialogs_.Messages().back().Text, expected.Error) << c.What;
    }
    for (int k = 1; k <= 9; ++k)
      EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->PointCount(k), points[size_t(k - 1)]) << c.What << " " << k;
    EXPECT_EQ(program_.State.Files.LogFileName.Get(), name) << c.What;
    std::printf("%s: %lld rows, '%s'\n", c.What, expected.Rows, qPrintable(expected.Error));
  }
  // The good log's values where they belong.
  EXPECT_EQ(ReplayLog(good, {}).Rows, 20);
}

// Open, before measuring: a name that cannot be read gives its message and changes nothing.
TEST_F(BadInputTest, OpenNamesThatCannotBeReadGiveAClearMessage) {
  WriteConfig();
  ASSERT_EQ(Start(), 0);
  const std::vector<TNameCase> cases = {
      {"a file that does not exist", Path(QStringLiteral("nie ma.txt")), QStringLiteral("File not found")},
      {"a folder that does not exist", Path(QString::fromUtf8("brak folderu ąę/pomiar.txt")),
       QStringLiteral("File not found")},
      {"a folder", Path(QString()), QStringLiteral("File access denied")},
      {"a device", QStringLiteral("/dev/zero"), QStringLiteral("File access denied")},
      {"a name too long for the system", Path(Repeat("ż", 200)), QStringLiteral("File name too long")},
  };
  for (const TNameCase& c : cases) {
    const size_t messages = dialogs_.Messages().size();
    dialogs_.FileAnswers = {c.Name};
    Find<QAction>(Form1(), "Otwrz1")->trigger();
    ASSERT_EQ(dialogs_.Messages().size(), messages + 1) << c.What;
    EXPECT_EQ(dialogs_.Messages().back().Text.toStdString(), c.Message.toStdString()) << c.What;
    EXPECT_TRUE(Find<QPushButton>(Form1(), "OpenComm")->isEnabled()) << c.What;  // nothing was replayed
    EXPECT_EQ(program_.State.Files.LogFileName.Get(), QString::fromLatin1(kDefaultLogName)) << c.What;
  }
}

// Print to a file (the print dialog's file name): a name that works gets the page, any other gives
// a message naming the file; the program goes on either way.
TEST_F(BadInputTest, PrintFileNamesGiveTheirFileOrAClearMessage) {
  WriteConfig();
  ASSERT_EQ(Start(), 0);
  TScratchDisk stick(Path(QStringLiteral("stick")), 1 << 20);
  stick.MakeReadOnly();
  auto cannotStart = [](const QString& name) { return PrintNotStartedText(name); };
  const QString missingFolder = Path(QString::fromUtf8("brak folderu ąę/wydruk.pdf"));
  const QString folder = Path(QString());
  const QString protectedDisk = Path(QStringLiteral("stick/wydruk.pdf"));
  const std::vector<TNameCase> cases = {
      {"a folder that does not exist", missingFolder, cannotStart(missingFolder)},
      {"an existing folder", folder, cannotStart(folder)},
      {"a write-protected disk", protectedDisk, cannotStart(protectedDisk)},
      {"Polish letters and blanks", Path(QString::fromUtf8("wydruk żółć ĄĘŚ.pdf")), QString()},
  };
  for (const TNameCase& c : cases) {
    if (c.Name.startsWith(stick.Folder()) && !stick.Mounted()) continue;
    const size_t messages = dialogs_.Messages().size();
    dialogs_.PrintToPdf = c.Name;
    Find<QAction>(Form1(), "Drukuj1")->trigger();
    if (c.Message.isEmpty()) {
      EXPECT_EQ(dialogs_.Messages().size(), messages) << c.What;
      EXPECT_TRUE(ReadFile(c.Name).startsWith("%PDF")) << c.What;
    } else {
      ASSERT_EQ(dialogs_.Messages().size(), messages + 1) << c.What;
      EXPECT_EQ(dialogs_.Messages().back().Text, c.Message) << c.What;
    }
    EXPECT_FALSE(Find<TChart>(Form1(), "Chart1")->LegendVisible()) << c.What;
  }
}

struct TConfigCase {
  const char* What;
  QByteArray Bytes;
  QString Message;    // "" when it loads
  int Channels = 4;   // when it loads
  bool Known = true;  // else what the loader makes of it is expected
};

QByteArray ConfigWithLine(int n, const QByteArray& text) {
  QList<QByteArray> lines = ConfigurationBytes(StartSettings()).split('\n');
  lines[n - 1] = text + '\r';
  return lines.join('\n');
}

// A configuration whose lines of text (names, limits, process temperature, window and range) are
// random bytes without line ends.
QByteArray RandomTextLines() {
  QList<QByteArray> lines = ConfigurationBytes(StartSettings()).split('\n');
  unsigned seed = 6;
  for (int n : {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 34, 35, 36, 37, 38, 49}) {
    const int size = int(seed * 7 % 200);
    lines[n - 1] = RandomBytes(size, seed++).replace('\r', ' ').replace('\n', ' ') + '\r';
  }
  return lines.join('\n');
}

// config.nexo at start: a file that cannot be read as settings stops the start with its message and
// no window; everything else loads by the file's lenient rules.
TEST_F(BadInputTest, ADamagedConfigurationLoadsLenientlyOrStopsTheStartWithItsMessage) {
  const QByteArray good = ConfigurationBytes(StartSettings());
  const std::vector<TConfigCase> cases = {
      {"an empty file", QByteArray(), QStringLiteral("'' is not a valid integer value")},
      {"the first line only", good.left(good.indexOf('\n') + 1),
       QStringLiteral("'' is not a valid integer value")},
      {"no digit for the number of channels", ConfigWithLine(30, "x"),
       QStringLiteral("'x' is not a valid integer value")},
      {"a colour that is no number", ConfigWithLine(40, "czerwony"), QStringLiteral("Invalid numeric input")},
      {"a colour beyond 32 bits", ConfigWithLine(41, "99999999999"), QStringLiteral("Invalid numeric input")},
      {"a line of 5 MB", ConfigWithLine(7, QByteArray(5 << 20, 'a')), QString(), 4},
      {"a first line of 5 MB", ConfigWithLine(1, QByteArray(5 << 20, 'a')), QString(), 4},
      {"random bytes", RandomBytes(4096, 4), QString(), 0, false},
      {"random bytes with line ends", RandomBytes(4096, 5).replace('\x01', '\n'), QString(), 0, false},
      {"random bytes in every line of text", RandomTextLines(), QString(), 4},
      {"the lines up to the number of channels only", good.left(good.indexOf("\r\n00000")), QString(), 4},
      {"lone CR line ends", QByteArray(good).replace("\r\n", "\r"), QString(), 4},
      {"no line end at all after the last line", good.chopped(2), QString(), 4},
      {"0 channels", ConfigWithLine(30, "0"), QString(), 1},
      {"9 channels and more text", ConfigWithLine(30, "9 kanałów"), QString(), 9},
      {"a colour not in the list", ConfigWithLine(42, "123"), QString(), 4},
      {"Polish letters and a zero byte in a name",
       ConfigWithLine(5, QByteArray("Piec \xB3\xF3\x64\x9F\0x", 11)), QString(), 4},
      {"a name of 100 000 characters", ConfigWithLine(6, QByteArray(100000, 'n')), QString(), 4},
      {"texts in the number fields", ConfigWithLine(35, "sto"), QString(), 4},
  };
  for (TConfigCase c : cases) {
    WriteFile(Path(QString::fromLatin1(kConfigFileName)), c.Bytes);
    if (!c.Known) {
      const TConfigLoad read = LoadConfiguration(Path(QString::fromLatin1(kConfigFileName)), StartSettings());
      c.Message = read.Ok ? QString() : read.Error;
      c.Channels = read.Settings.ChannelCount;
      std::printf("%s: '%s'\n", c.What, qPrintable(c.Message));
    }
    const size_t messages = dialogs_.Messages().size();
    TProgram p(Seams());
    const int code = StartProgram(p);
    if (c.Message.isEmpty()) {
      EXPECT_EQ(code, 0) << c.What;
      EXPECT_EQ(dialogs_.Messages().size(), messages) << c.What;
      EXPECT_EQ(Find<QLabel>(*p.Form3, "Label4")->text(), QString::number(c.Channels)) << c.What;
    } else {
      EXPECT_NE(code, 0) << c.What;
      ASSERT_EQ(dialogs_.Messages().size(), messages + 1) << c.What;
      EXPECT_EQ(dialogs_.Messages().back().Caption, QStringLiteral("Application Error")) << c.What;
      EXPECT_EQ(dialogs_.Messages().back().Text, c.Message) << c.What;
      EXPECT_FALSE(p.Form1->isVisible()) << c.What;
    }
  }
  // A folder in the file's place.
  ASSERT_TRUE(QFile::remove(Path(QString::fromLatin1(kConfigFileName))));
  ASSERT_TRUE(QDir(Path(QString())).mkdir(QString::fromLatin1(kConfigFileName)));
  TProgram p(Seams());
  EXPECT_NE(StartProgram(p), 0);
  ASSERT_FALSE(dialogs_.Messages().empty());
  EXPECT_EQ(dialogs_.Messages().back().Text, QStringLiteral("File access denied"));
}

}  // namespace
