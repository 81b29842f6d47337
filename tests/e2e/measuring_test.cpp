#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include "../device/pty_pair.h"
#include "device/commands.h"
#include "files/log_file.h"
#include "frame/texts.h"
#include "measuring_fixture.h"
#include "ui/chart/chart.h"
#include "ui/run_phase.h"

namespace {

struct FamilyCase {
  const char* family;
  const char* name;
  TReplyFix fix;
};

// The fixture's clock, but the first pause that begins while `holdWhen` is true lasts an hour of
// real time, so only a suspension ends it: the test acts at a known point of a pass, however fast
// the machine runs the passes. Pauses call RealFor under the run control's lock, so it never blocks.
class TLongPauseClock : public TPacedClock {
 public:
  TLongPauseClock(double start, std::function<bool()> holdWhen)
      : TPacedClock(start, kFactor), holdWhen_(std::move(holdWhen)) {}
  std::chrono::nanoseconds RealFor(long long ms) override {
    if (!holding_ && holdWhen_()) {
      holding_ = true;
      return std::chrono::hours(1);
    }
    return TPacedClock::RealFor(ms);
  }
  bool Holding() const { return holding_; }

 private:
  std::function<bool()> holdWhen_;
  std::atomic<bool> holding_{false};  // set by the measurement thread, read by the test's
};

class ConnectFamilyTest : public MeasuringTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(ConnectFamilyTest, IdentifiesTheFamilyAndWritesTheHeader) {
  const FamilyCase& c = GetParam();
  StartWith({"--family", c.family});
  ASSERT_TRUE(Connect());
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].Caption, Tr("Identifing device  :", "Znaleziono  :"));
  EXPECT_EQ(dialogs_.Messages()[0].Text, QString::fromLatin1(c.name));
  EXPECT_EQ(program_.State.Port.ReplyFix, c.fix);
  for (char b : program_.State.Port.ReplyBuffer) ASSERT_EQ(b, 0);
  for (char b : program_.State.Port.CommandBuffer) ASSERT_EQ(b, 0);
  EXPECT_EQ(Log(), HeaderLines(clock_->Now(), QStringLiteral("56")));
  EXPECT_FALSE(Find<TChart>(Form1(), "Chart1")->AxisAutomatic(TAxis::Bottom));
}

INSTANTIATE_TEST_SUITE_P(Families, ConnectFamilyTest,
                         ::testing::Values(FamilyCase{"A", "NEXO-A", rfNone},
                                           FamilyCase{"B", "NEXO-B", rfInsertPoint},
                                           FamilyCase{"C", "NEXO-C", rfDropFirst}),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                           return std::string(info.param.family);
                         });

// The fixture's clock, noting every pause with the command last put to the port before it: the
// pauses' places between the commands on the program's own terms, whatever the machine's speed.
// Pauses come from one thread at a time (the scan's), which also puts the commands.
class TPauseLog : public TPacedClock {
 public:
  TPauseLog(double start, const TPortState& state) : TPacedClock(start, kFactor), state_(state) {}
  std::chrono::nanoseconds RealFor(long long ms) override {
    {
      std::lock_guard lock(mutex_);
      pauses_.emplace_back(ms, std::string(state_.CommandBuffer.data()));
    }
    return TPacedClock::RealFor(ms);
  }
  std::vector<std::pair<long long, std::string>> Pauses() {
    std::lock_guard lock(mutex_);
    return pauses_;
  }

 private:
  const TPortState& state_;
  std::mutex mutex_;  // the scan's thread notes, the test's reads
  std::vector<std::pair<long long, std::string>> pauses_;
};

TEST_F(MeasuringTest, ConnectSendsTheChainsCommandsWithTheirPauses) {
  auto owned = std::make_unique<TPauseLog>(start_, program_.State.Port);
  TPauseLog& pauses = *owned;
  measureClock_ = std::move(owned);
  UseClock(pauses);
  StartWith({});
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(sim_->WaitForRecords(Edition().AddressedMeters ? 1 : 3));
  if (Edition().AddressedMeters) {
    ASSERT_EQ(sim_->Commands(), (std::vector<std::string>{"01t?\\r"}));
    // The identification took one pause of 1000 ms.
    EXPECT_EQ(pauses.Pauses(), (std::vector<std::pair<long long, std::string>>{{1000, "01t?\r"}}));
    EXPECT_DOUBLE_EQ(pauses.Now(), start_ + 1000 / kMsPerDay);
  } else {
    ASSERT_EQ(sim_->Commands(), (std::vector<std::string>{"02k01\\r", "01t?\\r", "01A+0001\\r"}));
    // 700 ms between the wake-up and the query, 1000 ms between the query and the next command.
    const auto p = pauses.Pauses();
    EXPECT_NE(std::find(p.begin(), p.end(), std::pair<long long, std::string>{700, "02k01\r"}), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), std::pair<long long, std::string>{1000, "01t?\r"}), p.end());
    EXPECT_DOUBLE_EQ(pauses.Now(), start_ + (85 + 700 + 1000 + 300) / kMsPerDay);
  }
}

TEST_F(MeasuringTest, NoInstrumentOnTwoPortsAsksEachFourTimes) {
  TPtyPair first, second;  // two ports whose other side never answers
  WriteConfig();
  ASSERT_EQ(Start(), 0);
  devices_ = [&](int n) { return n == 1 ? first.Device : n == 2 ? second.Device : std::string(); };
  Press();
  ASSERT_TRUE(
      WaitUntil([this] { return !program_.Measuring->Scanning() && !program_.Measuring->Busy(); }, 60000));
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].Caption, Tr("Warning !", "Uwaga !"));
  EXPECT_EQ(dialogs_.Messages()[0].Text, Tr("Device not responding ", "Urządzenie nie odpowiada "));
  EXPECT_EQ(Caption(), Tr("&Connect", "&Połącz"));
  const std::string queries = ReadLine(first.Master, 1000, 200) + ReadLine(second.Master, 1000, 200);
  size_t count = 0;
  for (size_t at = queries.find("01t?\r"); at != std::string::npos; at = queries.find("01t?\r", at + 1))
    ++count;
  EXPECT_EQ(count, 8u);
  const long long perPort = Edition().AddressedMeters ? 1000 : 85 + 700 + 1000;
  EXPECT_DOUBLE_EQ(clock_->Now(), start_ + 8 * perPort / kMsPerDay);
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(MeasuringTest, MeasuringWritesRowsShowsValuesAndTimesThemExactly) {
  StartWith({"--channel", "1=const:21.4", "--channel", "2=silent"}, Channels(2));
  ASSERT_TRUE(Connect());
  const double connected = clock_->Now();
  Press();
  EXPECT_EQ(Caption(), Tr("&Suspend", "&Wstrzymaj"));
  EXPECT_DOUBLE_EQ(program_.State.Cycle.MeasureStart, connected);
  EXPECT_DOUBLE_EQ(Find<TChart>(Form1(), "Chart1")->AxisMinimum(TAxis::Bottom), connected);
  EXPECT_DOUBLE_EQ(Find<TChart>(Form1(), "Chart1")->AxisMaximum(TAxis::Bottom), connected + 0.001);
  EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->TitleLines().first(), GraphFromText() + QStringLiteral("2024-03-05"));
  EXPECT_FALSE(Find<QGroupBox>(Form3(), "GroupBox2")->isEnabled());
  EXPECT_FALSE(Find<QMenu>(Form1(), "Plik1")->isEnabled());
  ASSERT_TRUE(WaitForRows(3));

  // Pauses of a pass: the switch chain's 2000 ms first, the query's 1660 ms, 500 ms at the end.
  const long long lead = Edition().AddressedMeters ? 0 : kSwitchSettlePauseMs;
  const long long pass = lead + kQueryPauseMs + kSwitchPauseMs;
  const QList<QByteArray> rows = Rows();
  for (int i = 0; i < 3; ++i) {
    const double rowStart = connected + (lead + kQueryPauseMs + i * 2 * pass) / kMsPerDay;
    const QByteArray expected =
        QByteArray::number(i) + "\t2024-03-05\t" + TimeText(rowStart).toLatin1() + "\t+0021.4\t?0000.0\tN";
    EXPECT_EQ(rows[i], expected) << i;
  }
  EXPECT_EQ(ValueField(Form1(), 1)->text(), QStringLiteral("+0021.4"));
  EXPECT_TRUE(ValueField(Form1(), 2)->text().isEmpty());
  EXPECT_GE(Find<TChart>(Form1(), "Chart1")->PointCount(1), 3);
  EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->PointCount(2), 0);
  EXPECT_DOUBLE_EQ(Find<TChart>(Form1(), "Chart1")->Point(1, 0).y(), 21.4);
}

TEST_F(MeasuringTest, ASilentChannelOneDoesNotAdvanceTheRowNumber) {
  StartWith({}, Channels(2));
  ASSERT_TRUE(Connect());  // channel 1 must answer to be found; then it falls silent
  ReplaceSimulator({"--channel", "1=silent", "--channel", "2=const:-5"});
  Press();
  ASSERT_TRUE(WaitForRows(3));
  for (const QByteArray& row : Rows().mid(0, 3)) {
    EXPECT_TRUE(row.startsWith("0\t")) << row.constData();
    EXPECT_TRUE(row.endsWith("\t?0000.0\t-0005.0\tN")) << row.toStdString();
  }
}

TEST_F(MeasuringTest, PassesSendTheEditionsCommands) {
  StartWith({}, Channels(2));
  ASSERT_TRUE(Connect());
  const size_t before = sim_->Commands().size();
  Press();
  const std::vector<std::string> row = Edition().AddressedMeters
                                           ? std::vector<std::string>{"01t?\\r", "02t?\\r"}
                                           : std::vector<std::string>{"01t?\\r", "01B+2000\\r", "02K02\\r",
                                                                      "01t?\\r", "01B+2000\\r", "02K01\\r"};
  // The windows must keep working meanwhile: the pass for channel 1 waits for them.
  ASSERT_TRUE(WaitUntil([&] { return sim_->Commands().size() >= before + 2 * row.size(); }));
  std::vector<std::string> c = sim_->Commands();
  c.erase(c.begin(), c.begin() + long(before));
  for (size_t i = 0; i < 2 * row.size(); ++i) EXPECT_EQ(c[i], row[i % row.size()]) << i;
}

TEST_F(MeasuringTest, AlarmsColourTheFieldsAndDriveTheLabel) {
  TSettings s = Channels(2);
  s.AlarmOn[1] = true;  // channel 1: 21.4 against 25/22: below the band
  s.AlarmOn[2] = true;
  s.HighLimit[2] = QStringLiteral("30");
  s.LowLimit[2] = QStringLiteral("40");  // inverted band: 35 counts as too high
  StartWith({"--channel", "1=const:21.4", "--channel", "2=const:35"}, s);
  ASSERT_TRUE(Connect());
  const size_t before = sim_->Commands().size();
  Press();
  ASSERT_TRUE(WaitForRows(1));
  ASSERT_TRUE(WaitUntil([this] { return ValueField(Form1(), 2)->text() == QStringLiteral("+0035.0"); }));
  EXPECT_EQ(ValueField(Form1(), 1)->palette().color(QPalette::Base), QColor(0, 0, 255));
  EXPECT_EQ(ValueField(Form1(), 2)->palette().color(QPalette::Base), QColor(255, 0, 0));
  EXPECT_EQ(ValueField(Form1(), 2)->palette().color(QPalette::Text), QColor(255, 255, 255));
  EXPECT_TRUE(Find<QLabel>(Form1(), "Label6")->isVisibleTo(&Form1()));
  if (!Edition().AddressedMeters) {
    // The simulator records a command a moment after the program sent it.
    const auto alarmCommands = [&](const char* command) {
      const std::vector<std::string> c = sim_->Commands();
      return std::count(c.begin() + long(before), c.end(), command);
    };
    EXPECT_TRUE(WaitUntil([&] { return alarmCommands("01B-0100\\r") >= 2; }));
    EXPECT_EQ(alarmCommands("01B+2000\\r"), 0);
  }
}

TEST_F(MeasuringTest, SuspendKeepsThePassAndSaveAsContinuesTheRowInTheCopy) {
  StartWith({"--channel", "1=const:20", "--channel", "2=const:30", "--channel", "3=const:40"}, Channels(3));
  ASSERT_TRUE(Connect());
  // Suspend in the middle of the second row: the pass of channel 2 holds still in its pause.
  const QString log = Path(QString::fromLatin1(kDefaultLogName));
  auto owned = std::make_unique<TLongPauseClock>(clock_->Now(), [log] {
    QFile f(log);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    return bytes.count("\r\n") >= 4 && bytes.endsWith("+0020.0\t");
  });
  TLongPauseClock& holding = *owned;
  measureClock_ = std::move(owned);
  UseClock(holding);
  Press();
  ASSERT_TRUE(WaitUntil([&] { return holding.Holding(); }, 60000));
  Press();
  EXPECT_EQ(Caption(), Tr("&Resume", "&Wznów"));
  EXPECT_TRUE(Find<QLabel>(Form1(), "Label16")->text().isEmpty());
  EXPECT_TRUE(Find<QGroupBox>(Form3(), "GroupBox2")->isEnabled());
  EXPECT_TRUE(Find<QMenu>(Form1(), "Plik1")->isEnabled());
  EXPECT_FALSE(Find<QAction>(Form1(), "Otwrz1")->isEnabled());
  QThread::msleep(300);  // long enough for several passes, were it not suspended
  QCoreApplication::processEvents();
  const QByteArray atSuspend = Log();
  EXPECT_TRUE(atSuspend.endsWith("+0020.0\t") || atSuspend.endsWith("+0030.0\t"));

  dialogs_.FileAnswers = {Path(QStringLiteral("run.txt"))};
  program_.Measuring->Zapisz1Click();
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Log(QStringLiteral("run.txt")), atSuspend);
  EXPECT_EQ(Form1().windowTitle(), SaveAsTitle() + Path(QStringLiteral("run.txt")));

  Press();  // Resume
  EXPECT_EQ(Caption(), Tr("&Suspend", "&Wstrzymaj"));
  EXPECT_FALSE(Find<QMenu>(Form1(), "Plik1")->isEnabled());
  ASSERT_TRUE(WaitForRows(3, QStringLiteral("run.txt")));
  EXPECT_EQ(Log(), atSuspend);  // the old file is no longer written
  const QList<QByteArray> rows = Rows(QStringLiteral("run.txt"));
  EXPECT_TRUE(rows[1].startsWith("1\t"));
  EXPECT_TRUE(rows[1].endsWith("\t+0020.0\t+0030.0\t+0040.0\tN")) << rows[1].constData();
  EXPECT_TRUE(rows[2].startsWith("2\t"));
}

TEST_F(MeasuringTest, FinishLeavesTheLogAsItWasWhenConfirmed) {
  StartWith({}, Channels(1));
  ASSERT_TRUE(Connect());
  Press();
  ASSERT_TRUE(WaitForRows(2));
  Press();  // Suspend: the File menu and Finish are usable again
  dialogs_.ConfirmAnswers = {true};
  Find<QAction>(Form1(), "Zakocz1")->trigger();
  EXPECT_FALSE(program_.Measuring->Measuring());
  const QByteArray atEnd = Log();
  QThread::msleep(200);
  EXPECT_EQ(Log(), atEnd);
  EXPECT_TRUE(atEnd.endsWith("\r\n"));
}

}  // namespace

namespace {

// Some desktops give every button of a Qt program an accelerator of their own choosing, moving or
// inserting the "&" of its caption. The buttons go on doing what their state says.
QString WithDesktopAccelerator(QString caption) {
  caption.remove(QLatin1Char('&'));
  return caption.insert(1, QLatin1Char('&'));
}

}  // namespace

TEST_F(MeasuringTest, ButtonsFollowTheRunNotTheirCaptions) {
  StartWith({"--channel", "1=const:21.4"}, Channels(1));
  QPushButton& markers = *Form1().findChild<QPushButton*>(QStringLiteral("Button1"));
  const TChart& chart = *Form1().findChild<TChart*>(QStringLiteral("Chart1"));
  const auto retitle = [](QPushButton& button) { button.setText(WithDesktopAccelerator(button.text())); };

  retitle(*Find<QPushButton>(Form1(), "OpenComm"));
  ASSERT_TRUE(Connect());  // Press() and the scan; the caption it waits for is the program's own again
  struct Step {
    TRunPhase after;
    bool alarmsEnabled;
  };
  for (const Step step : {Step{TRunPhase::Measuring, false}, Step{TRunPhase::Suspended, true},
                          Step{TRunPhase::Measuring, false}}) {
    retitle(*Find<QPushButton>(Form1(), "OpenComm"));
    Press();
    EXPECT_EQ(program_.Measuring->Phase(), step.after);
    EXPECT_EQ(Caption(), RunPhaseCaption(step.after));
    EXPECT_EQ(Find<QGroupBox>(Form3(), "GroupBox2")->isEnabled(), step.alarmsEnabled);
  }
  ASSERT_TRUE(WaitForRows(1));

  for (const bool shown : {true, false, true}) {
    retitle(markers);
    markers.click();
    EXPECT_EQ(chart.ShapeVisible(kTemperatureShape), shown);
    EXPECT_EQ(markers.text(),
              Tr(shown ? "Markers OFF" : "Markers ON", shown ? "Wyłącz markery" : "Włącz markery"));
    EXPECT_EQ(program_.Settings.Get().MarkersShown, shown);    // the measuring thread's copy
    EXPECT_EQ(CurrentSettings(program_).MarkersShown, shown);  // what Save settings writes
  }
}

// Closing the window while a copy runs would wait for the copy on the window's thread: the window
// closes once the copy has ended, and the copy is whole.
TEST_F(MeasuringTest, AWindowClosedDuringSaveAsClosesOnceTheCopyHasEnded) {
  StartWith({"--channel", "1=const:21.4"}, Channels(1));
  ASSERT_TRUE(Connect());
  Press();  // Measure
  ASSERT_TRUE(WaitForRows(1));
  Press();  // Suspend
  int shutdowns = 0;
  bool busyAtShutdown = false;
  QObject::connect(&Form1(), &TForm1::ShutdownRequested, &Form1(), [&] {
    ++shutdowns;
    busyAtShutdown = program_.Measuring->Busy();
  });
  dialogs_.FileAnswers = {Path(QStringLiteral("run.txt"))};
  dialogs_.ConfirmAnswers = {true};  // thermolog-pl asks before it closes
  Find<QAction>(Form1(), "Zapisz1")->trigger();
  ASSERT_TRUE(program_.Measuring->Busy());
  EXPECT_FALSE(Form1().close());
  EXPECT_EQ(shutdowns, 0);
  ASSERT_TRUE(WaitUntil([&] { return shutdowns > 0; }));
  EXPECT_EQ(shutdowns, 1);
  EXPECT_FALSE(busyAtShutdown);
  EXPECT_EQ(Log(QStringLiteral("run.txt")), Log());
}

TEST_F(MeasuringTest, SaveAsRunsBesideTheWindowWhichTakesNoOtherCommandMeanwhile) {
  StartWith({"--channel", "1=const:21.4"}, Channels(1));
  ASSERT_TRUE(Connect());
  Press();  // Measure
  ASSERT_TRUE(WaitForRows(1));
  Press();  // Suspend
  QPushButton& run = *Find<QPushButton>(Form1(), "OpenComm");
  QMenu& file = *Find<QMenu>(Form1(), "Plik1");
  const QString copy = Path(QStringLiteral("run.txt"));
  dialogs_.FileAnswers = {copy, Path(QStringLiteral("second.txt"))};
  Find<QAction>(Form1(), "Zapisz1")->trigger();

  // The copy's end reaches the window only through its event loop, which has not run since.
  ASSERT_TRUE(program_.Measuring->Busy());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_FALSE(run.isEnabled());
  EXPECT_FALSE(file.isEnabled());
  program_.Measuring->OpenCommClick();  // as a click that got through would
  EXPECT_EQ(program_.Measuring->Phase(), TRunPhase::Suspended);
  program_.Measuring->Zapisz1Click();
  EXPECT_EQ(dialogs_.FileAnswers.size(), 1u);  // no second Save as dialog

  ASSERT_TRUE(Settled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(run.isEnabled());
  EXPECT_TRUE(file.isEnabled());
  EXPECT_FALSE(Find<QAction>(Form1(), "Otwrz1")->isEnabled());  // still a run being measured
  EXPECT_EQ(Form1().windowTitle(), SaveAsTitle() + copy);
  EXPECT_EQ(Log(QStringLiteral("run.txt")), Log());
  Press();  // Resume
  EXPECT_EQ(program_.Measuring->Phase(), TRunPhase::Measuring);
}
