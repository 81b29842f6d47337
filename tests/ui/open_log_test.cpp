/*
 * Replays log files through the program's open command and checks what the windows show
 * afterwards: the chart's lines, title, and Start and Stop shapes, Form3's Edit29, the marker
 * state, the window title, and whether OpenComm and Panel2 stay enabled. Each test writes a log
 * into the fixture's directory from the log_file helpers, queues its path as the file dialog's
 * answer and calls Otwrz1Click. SetUp starts the program with a process temperature of 70, so a
 * header's value shows as a change. TBefore captures what a cancelled or unreadable open must
 * leave as it was.
 */
#include "ui/open_log.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include "files/log_file.h"
#include "form_fixture.h"
#include "frame/date_time.h"
#include "frame/marker_state.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"

namespace {

// Gives a time of day as a fraction of a day, the unit of the chart's x values in these tests:
// Seconds(0, 0, 36) = 36 / 86400 ≈ 0.000417.
double Seconds(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

// Builds one log row: a null value writes a placeholder field, which gives no point, and the
// letter (default 'N') ends the row.
QByteArray Row(int number, double now, const std::vector<const char*>& values, char letter = 'N') {
  QByteArray bytes = RowStart(number, now);
  for (const char* v : values) bytes += v ? ValueField(v) : PlaceholderField();
  return bytes + RowEnd(letter);
}

class OpenLogTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    TSettings settings = StartSettings();
    settings.ProcessTemperature = QStringLiteral("70");
    WriteConfig(settings);
    ASSERT_EQ(Start(), 0);
  }

  // ASSERT can't return from a function that returns a value, so a failed open is only reported
  // and the path still comes back.
  QString WriteLog(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }

  // Queues the file dialog's answer before the command runs; an empty answer stands for Cancel.
  void Open(const QString& answer) {
    dialogs_.FileAnswers.push_back(answer);
    Otwrz1Click(program_);
  }

  TChart& Chart() { return *Find<TChart>(Form1(), "Chart1"); }

  // What a replay that changes nothing must leave as it was.
  struct TBefore {
    int points;
    QStringList title;
    QString windowTitle, logName, edit29;
    // Whether OpenComm and Panel2 are enabled.
    bool connect, panel;
  };
  TBefore Before() {
    return {Chart().PointCount(1),
            Chart().TitleLines(),
            Form1().windowTitle(),
            program_.State.Files.LogFileName.Get(),
            Find<QLineEdit>(Form3(), "Edit29")->text(),
            Find<QPushButton>(Form1(), "OpenComm")->isEnabled(),
            Find<QFrame>(Form1(), "Panel2")->isEnabled()};
  }
  void ExpectUnchanged(const TBefore& b) {
    EXPECT_EQ(Chart().PointCount(1), b.points);
    EXPECT_EQ(Chart().TitleLines(), b.title);
    EXPECT_EQ(Form1().windowTitle(), b.windowTitle);
    EXPECT_EQ(program_.State.Files.LogFileName.Get(), b.logName);
    EXPECT_EQ(Find<QLineEdit>(Form3(), "Edit29")->text(), b.edit29);
    EXPECT_EQ(Find<QPushButton>(Form1(), "OpenComm")->isEnabled(), b.connect);
    EXPECT_EQ(Find<QFrame>(Form1(), "Panel2")->isEnabled(), b.panel);
  }
};

TEST_F(OpenLogTest, DrawsTheLogAndEndsLiveUse) {
  Chart().AddPoint(4, 45000.0, 99.0);  // from before: cleared by the replay
  const QString path =
      WriteLog(QStringLiteral("saved.txt"), HeaderLines(On(9, 0, 0), QStringLiteral("56")) +
                                                Row(0, On(23, 59, 40), {"+0021.4", "-0003.5", nullptr}) +
                                                Row(1, On(0, 0, 36), {"+0057.2", "+0056.8", "+0001.0"}, 'P') +
                                                Row(2, On(0, 1, 32), {"+0058.0"}, 'K'));
  Open(path);

  EXPECT_TRUE(dialogs_.Messages().empty());
  // Rows 0 to 2 each give channel 1 a point; channel 2 gets only rows 0 and 1, and channel 3 only
  // row 1.
  ASSERT_EQ(Chart().PointCount(1), 3);
  // Row 0 at 23:59:40 lands at 86380 / 86400 ≈ 0.99977 and row 1 at 00:00:36 at 1 + 36 / 86400 ≈
  // 1.00042. The test expects a time earlier than the row before it to count into the next day,
  // even though both rows carry the same date.
  EXPECT_NEAR(Chart().Point(1, 0).x(), 0.99977, 5e-6);
  EXPECT_NEAR(Chart().Point(1, 1).x(), 1.00042, 5e-6);
  EXPECT_DOUBLE_EQ(Chart().Point(1, 2).y(), 58.0);
  ASSERT_EQ(Chart().PointCount(2), 2);
  EXPECT_DOUBLE_EQ(Chart().Point(2, 0).y(), -3.5);
  ASSERT_EQ(Chart().PointCount(3), 1);  // the placeholder of row 0 gave none
  EXPECT_DOUBLE_EQ(Chart().Point(3, 0).y(), 1.0);
  EXPECT_EQ(Chart().PointCount(4), 0);

  // The title's first line is the header's date after GraphFromText's text, and the bottom axis is
  // left automatic.
  EXPECT_EQ(Chart().TitleLines().value(0), GraphFromText() + QStringLiteral("2024-03-05"));
  EXPECT_TRUE(Chart().AxisAutomatic(TAxis::Bottom));
  EXPECT_EQ(Find<QLineEdit>(Form3(), "Edit29")->text(), QStringLiteral("56"));
  EXPECT_EQ(program_.Settings.Get().ProcessTemperature, QStringLiteral("56"));  // the snapshot follows
  // Live use ends: Connect and its panel are disabled after a replay.
  EXPECT_FALSE(Find<QPushButton>(Form1(), "OpenComm")->isEnabled());
  EXPECT_FALSE(Find<QFrame>(Form1(), "Panel2")->isEnabled());
  EXPECT_EQ(program_.State.Files.LogFileName.Get(), path);
  EXPECT_EQ(Form1().windowTitle(), SaveAsTitle() + path);

  EXPECT_EQ(program_.State.Markers.MarkerState, 16);
  // Row 1 ('P') places the Start line and row 2 ('K') the Stop line, each vertical at its row's
  // time past midnight.
  const TShapeCorners start = Chart().ShapeCorners(kStartShape), stop = Chart().ShapeCorners(kStopShape);
  EXPECT_NEAR(start.X0, 1 + Seconds(0, 0, 36), 1e-9);
  EXPECT_EQ(start.X1, start.X0);
  EXPECT_NEAR(stop.X0, 1 + Seconds(0, 1, 32), 1e-9);
  EXPECT_EQ(stop.X1, stop.X0);
}

TEST_F(OpenLogTest, HeaderOnlyClearsTheLinesAndKeepsTheTitle) {
  Chart().AddPoint(1, 45000.0, 20.0);
  const QStringList title = Chart().TitleLines();
  Open(WriteLog(QStringLiteral("header.txt"), HeaderLines(On(9, 0, 0), QStringLiteral("1200"))));
  EXPECT_TRUE(dialogs_.Messages().empty());
  EXPECT_EQ(Chart().PointCount(1), 0);
  // With no rows, the title isn't rewritten.
  EXPECT_EQ(Chart().TitleLines(), title);
  EXPECT_EQ(Find<QLineEdit>(Form3(), "Edit29")->text(), QStringLiteral("1200"));
  EXPECT_FALSE(Find<QPushButton>(Form1(), "OpenComm")->isEnabled());
  // With no lettered row, the marker state is msWaiting.
  EXPECT_EQ(program_.State.Markers.MarkerState, msWaiting);
}

TEST_F(OpenLogTest, CancelOrAnUnreadableFileChangesNothing) {
  Chart().AddPoint(1, 45000.0, 20.0);
  const struct {
    QString answer;
    QString message;  // "" when none is shown
  } cases[] = {
      {QString(), QString()},  // cancelled
      {Path(QStringLiteral("missing.txt")), QStringLiteral("File not found")},
      {Path(QString()), QStringLiteral("File access denied")},  // the directory itself
  };
  // Every answer runs on the same windows; Shown is cleared first so Messages holds only this
  // open's messages.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.toStdString());
    dialogs_.Shown.clear();
    const TBefore before = Before();
    Open(c.answer);
    const auto messages = dialogs_.Messages();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      // Errors appear under the application's name.
      EXPECT_EQ(messages[0].Caption, QCoreApplication::applicationName());
      EXPECT_EQ(messages[0].Text, c.message);
    }
    ExpectUnchanged(before);
    EXPECT_EQ(Chart().PointCount(1), 1);
    // Live use stays possible because nothing was replayed.
    EXPECT_TRUE(Find<QPushButton>(Form1(), "OpenComm")->isEnabled());
  }
}

TEST_F(OpenLogTest, BadTimeShowsTheMessageAndKeepsWhatWasDrawn) {
  // Row 2 is typed out with the time '10:0x:00', between the valid rows 0, 1 and 3.
  const QString path =
      WriteLog(QStringLiteral("bad.txt"),
               HeaderLines(On(9, 0, 0), QStringLiteral("56")) + Row(0, On(10, 0, 0), {"+0020.0"}, 'P') +
                   Row(1, On(10, 1, 0), {"+0021.0"}) + "2\t2024-03-05\t10:0x:00\t+0022.0\tN\r\n" +
                   Row(3, On(10, 3, 0), {"+0023.0"}));
  Open(path);
  const auto messages = dialogs_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Caption, QCoreApplication::applicationName());
  EXPECT_EQ(messages[0].Text, QStringLiteral("'10:0x:00' is not a valid time"));
  // Reading stops at the bad row: rows 0 and 1 stay drawn, row 3 is not, and the replay's other
  // results (title, disabled Connect, log name) stand.
  EXPECT_EQ(Chart().PointCount(1), 2);
  EXPECT_EQ(Chart().TitleLines().value(0), GraphFromText() + QStringLiteral("2024-03-05"));
  EXPECT_FALSE(Find<QPushButton>(Form1(), "OpenComm")->isEnabled());
  // Row 0's 'P' took effect before the bad row, so the state is msStarted.
  EXPECT_EQ(program_.State.Markers.MarkerState, msStarted);
  EXPECT_EQ(program_.State.Files.LogFileName.Get(), path);
}

TEST_F(OpenLogTest, ASecondReplayReplacesTheFirst) {
  const QByteArray header = HeaderLines(On(9, 0, 0), QStringLiteral("56"));
  Open(WriteLog(QStringLiteral("a.txt"), header + Row(0, On(10, 0, 0), {"+0020.0", "+0030.0"}, 'P')));
  const TShapeCorners start = Chart().ShapeCorners(kStartShape);
  const QString second = WriteLog(QStringLiteral("b.txt"), header + Row(0, On(11, 0, 0), {"+0040.0"}));
  Open(second);
  // The second log replaces every line: channel 2 from the first log is gone.
  EXPECT_EQ(Chart().PointCount(1), 1);
  EXPECT_DOUBLE_EQ(Chart().Point(1, 0).y(), 40.0);
  EXPECT_EQ(Chart().PointCount(2), 0);
  EXPECT_EQ(Chart().ShapeCorners(kStartShape).X0, start.X0);  // no letter: the Start line stays
  EXPECT_EQ(program_.State.Markers.MarkerState, 11);
  EXPECT_EQ(Form1().windowTitle(), SaveAsTitle() + second);
}

TEST_F(OpenLogTest, TheWindowTitleShowsTheLogsNameByteForByte) {
  Form1().winId();  // the title reaches the window system once the window exists
  ASSERT_NE(Form1().windowHandle(), nullptr);
  const QByteArray log = HeaderLines(On(9, 0, 0), QStringLiteral("56")) + Row(0, On(10, 0, 0), {"+0020.0"});
  // "[*]" is Qt's mark for "modified"; runs of it of every length.
  for (const QString& name : {QStringLiteral("run [*].txt"), QStringLiteral("[*][*] a [*]"),
                              QStringLiteral("b[*][*][*].txt"), QStringLiteral("c [*] [**] [*][*][*][*]")}) {
    SCOPED_TRACE(name.toStdString());
    // The 'open ' and 'saved ' prefixes keep the opened and saved files apart.
    const QString opened = WriteLog(QStringLiteral("open ") + name, log);
    Open(opened);
    // The title on the window system must show each '[*]' literally, not as the modified mark.
    EXPECT_EQ(Form1().windowHandle()->title(), SaveAsTitle() + opened);
    const QString saved = Path(QStringLiteral("saved ") + name);
    dialogs_.FileAnswers = {saved};
    Find<QAction>(Form1(), "Zapisz1")->trigger();
    // Save as runs beside the window; Settled waits for it to end and for the title to follow.
    ASSERT_TRUE(Settled());
    ASSERT_EQ(program_.State.Files.LogFileName.Get(), saved);
    EXPECT_EQ(Form1().windowHandle()->title(), SaveAsTitle() + saved);
  }
  EXPECT_TRUE(dialogs_.Messages().empty());
}

}  // namespace
