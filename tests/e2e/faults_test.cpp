/*
 * End-to-end tests of the measuring program when its surroundings fail: the adapter is pulled out
 * and plugged back in, the log cannot be written or vanishes, Save As cannot copy, or the header
 * cannot be written. Each test starts the program through the MeasuringTest fixture, with the
 * simulator behind a pseudo-terminal, and waits on the log's bytes, the main window's widgets and
 * the messages caught by dialogs_. Some tests use clock_ to hold a pass at a chosen pause, act
 * while it waits, then release it. The last test replaces the device lookup with silent
 * pseudo-terminals so the scan runs long enough to check the window meanwhile.
 */
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>

#include "../device/pty_pair.h"
#include "device/commands.h"
#include "files/log_file.h"
#include "files/log_replay.h"
#include "frame/texts.h"
#include "measuring_fixture.h"
#include "ui/chart/chart.h"

namespace {

// Start settings cut to one channel, so each row holds a single value field and its tail is that
// value followed by "\tN".
TSettings OneChannel() {
  TSettings s = StartSettings();
  s.ChannelCount = 1;
  return s;
}

// Counts non-overlapping occurrences; the tests use it on the placeholder a field holds when its
// meter gave no reply.
int Count(const QByteArray& text, const char* what) { return int(text.count(what)); }

TEST_F(MeasuringTest, AnAdapterPulledOutAndPluggedInAgainIsTakenUpByItself) {
  StartWith({"--channel", "1=const:33.3"}, OneChannel());
  ASSERT_TRUE(Connect());
  Press();
  ASSERT_TRUE(WaitForRows(2));
  ASSERT_TRUE(sim_->Unplug());
  // While unplugged each pass writes the placeholder, so three of them show that passes went on
  // without the adapter.
  ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "?0000.0") >= 3; }, 60000));
  ASSERT_TRUE(sim_->Replug());
  // Taken right after Replug, so the count below covers only gaps written while the adapter was
  // out.
  const int missing = Count(Log(), "?0000.0");
  // A last row with the simulator's constant value shows the port was taken up again without a
  // Connect press.
  ASSERT_TRUE(WaitUntil([&] { return Rows().last().endsWith("+0033.3\tN"); }, 60000));
  EXPECT_GE(missing, 3);
  EXPECT_EQ(Caption(), Tr("&Suspend", "&Wstrzymaj"));  // measuring never stopped
}

TEST_F(MeasuringTest, ALogThatCannotBeWrittenIsReportedOnceAndLosesNoReading) {
  StartWith({"--channel", "1=ramp:10:1"}, OneChannel());
  ASSERT_TRUE(Connect());
  Press();
  ASSERT_TRUE(WaitForRows(2));
  // Something takes the log's place: every pass fails to write.
  Press();  // Suspend, so the file is not in the middle of a pass
  ASSERT_TRUE(BlockTheLog());
  const size_t messagesBefore = dialogs_.Messages().size();
  Press();  // Resume
  // The first failing pass both shows its reading and adds a message, so the wait ends only once
  // both have happened.
  ASSERT_TRUE(WaitUntil([&] {
    return Find<TChart>(Form1(), "Chart1") && ValueField(Form1(), 1)->text() != QString() &&
           dialogs_.Messages().size() > messagesBefore;
  }));
  QStringList shown;
  // A value is added only when the shown text changes, so four entries are four different readings
  // shown while the log could not be written.
  ASSERT_TRUE(WaitUntil([&] {
    if (shown.isEmpty() || shown.last() != ValueField(Form1(), 1)->text())
      shown << ValueField(Form1(), 1)->text();
    return shown.size() >= 4;
  }));
  EXPECT_EQ(dialogs_.Messages().size(), messagesBefore + 1);  // once, not once per pass
  EXPECT_FALSE(Form1().statusBar()->currentMessage().isEmpty());
  // Writing works again: the kept readings arrive, in order.
  ASSERT_TRUE(QDir(Path(QString::fromLatin1(kDefaultLogName))).removeRecursively());
  ASSERT_TRUE(WaitUntil([&] { return Log().contains(shown.last().toLatin1()); }, 60000));
  Press();
  const QByteArray log = Log();
  // Each search starts where the previous value was found, so the values must appear in the order
  // shown; a missing one gives -1 and fails the check.
  qsizetype at = 0;
  for (const QString& value : shown) {
    const qsizetype found = log.indexOf(value.toLatin1() + "\tN\r\n", at);
    EXPECT_GE(found, at) << value.toStdString();
    at = found;
  }
  EXPECT_TRUE(log.startsWith(HeaderLines(start_, QStringLiteral("56")).left(29)));
  EXPECT_EQ(dialogs_.Messages().size(), messagesBefore + 1);
}

struct RemovalCase {
  const char* name;
  bool duringTheFirstPass;  // else between Connect and Measure
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class LogRemovedBeforeTheFirstRowTest : public MeasuringTest,
                                        public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(LogRemovedBeforeTheFirstRowTest, IsRecreatedWithTheHeaderOfConnect) {
  StartWith({"--channel", "1=const:33.3"}, OneChannel());
  ASSERT_TRUE(Connect());
  const QByteArray header = Log();
  ASSERT_TRUE(header.startsWith("VRAXO"));
  const QString log = Path(QString::fromLatin1(kDefaultLogName));
  // The pass is held while waiting for channel 1's reply, so the file is removed after Measure
  // started but before any row was written.
  if (GetParam().duringTheFirstPass) {
    clock_->HoldAt([](long long ms) { return ms == kQueryPauseMs; });  // waiting for channel 1's reply
    Press();
    ASSERT_TRUE(WaitUntil([this] { return clock_->Held(); }));
    ASSERT_TRUE(QFile::remove(log));
    clock_->Release();
  } else {
    ASSERT_TRUE(QFile::remove(log));
    Press();
  }
  ASSERT_TRUE(WaitForRows(2));
  Press();  // Suspend: the file stays as it is while it is read
  // The recreated file holds the Connect header, followed directly by row 0 with its date.
  EXPECT_TRUE(Log().startsWith(header + "0\t2024-03-05\t")) << Log().constData();

  // It reads back like any log: its date and process temperature, and every row from the first.
  std::vector<TReplayRow> rows;
  const TReplayResult replay = ReplayLogFile(
      log, [] {}, [&](const TReplayRow& row) { rows.push_back(row); });
  EXPECT_EQ(replay.Error, QString());
  EXPECT_EQ(replay.DateText, QStringLiteral("2024-03-05"));
  EXPECT_EQ(replay.ProcessTemperature, QStringLiteral("56"));
  ASSERT_GE(rows.size(), 2u);
  for (const TReplayRow& row : rows) {
    if (row.Fields & 1u) {  // a reply late on a busy machine gives no point
      EXPECT_EQ(row.Y[0], 33.3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Removals, LogRemovedBeforeTheFirstRowTest,
                         ::testing::Values(RemovalCase{"BetweenConnectAndMeasure", false},
                                           RemovalCase{"WhileTheFirstPassWaits", true}),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(MeasuringTest, SaveAsThatCannotCopyKeepsLoggingToTheCurrentFile) {
  StartWith({}, OneChannel());
  ASSERT_TRUE(Connect());
  const QString title = Form1().windowTitle();
  dialogs_.FileAnswers = {Path(QStringLiteral("no/such/folder/run.txt"))};
  // The answered path lies in a folder that does not exist, so the copy must fail; the message
  // before it is the one from Connect.
  program_.Measuring->Zapisz1Click();
  ASSERT_TRUE(Settled());
  ASSERT_EQ(dialogs_.Messages().size(), 2u);
  EXPECT_FALSE(dialogs_.Messages()[1].Text.isEmpty());
  EXPECT_EQ(program_.State.Files.LogFileName.Get(), QString::fromLatin1(kDefaultLogName));
  EXPECT_EQ(Form1().windowTitle(), title);
  Press();
  ASSERT_TRUE(WaitForRows(1));
}

TEST_F(MeasuringTest, AHeaderThatCannotBeWrittenClosesThePortForTheNextConnect) {
  StartWith({});
  // Blocked before Connect, so writing the header fails after the device was found.
  ASSERT_TRUE(BlockTheLog());
  Press();
  ASSERT_TRUE(WaitUntil([this] { return !program_.Measuring->Scanning() && !program_.Measuring->Busy(); }));
  ASSERT_EQ(dialogs_.Messages().size(), 2u);  // found, then the log's error
  EXPECT_EQ(dialogs_.Messages()[1].Text, QStringLiteral("File access denied"));
  EXPECT_EQ(Caption(), Tr("&Connect", "&Połącz"));
  ASSERT_TRUE(QDir(Path(QString::fromLatin1(kDefaultLogName))).removeRecursively());
  // A plain empty file again at the log's path, so the second Connect can write its header.
  ASSERT_TRUE(QFile(Path(QString::fromLatin1(kDefaultLogName))).open(QIODevice::WriteOnly));
  ASSERT_TRUE(Connect());  // the port was closed, so it is found again
  EXPECT_TRUE(Log().startsWith("VRAXO"));
}

TEST_F(MeasuringTest, TheWindowAnswersWhileTheScanRuns) {
  TPtyPair silent1, silent2;
  WriteConfig();
  ASSERT_EQ(Start(), 0);
  // Ports 7 and 9 lead to pseudo-terminals nobody answers and every other port to none, so the
  // scan waits out their replies.
  devices_ = [&](int n) { return n == 7 ? silent1.Device : n == 9 ? silent2.Device : std::string(); };
  Press();
  EXPECT_TRUE(program_.Measuring->Scanning());
  EXPECT_FALSE(Find<QPushButton>(Form1(), "OpenComm")->isEnabled());  // no second scan meanwhile
  EXPECT_FALSE(Find<QAction>(Form1(), "Otwrz1")->isEnabled());  // nor a log opened that would get the header
  bool timerRan = false;
  // A timer that fires while the scan is still running shows that the event loop keeps turning
  // meanwhile.
  QTimer::singleShot(1, [&] { timerRan = true; });
  ASSERT_TRUE(WaitUntil([&] { return timerRan; }));
  EXPECT_TRUE(program_.Measuring->Scanning());
  EXPECT_TRUE(
      WaitUntil([&] { return Form1().statusBar()->currentMessage().contains(QStringLiteral("COM")); }));
  ASSERT_TRUE(
      WaitUntil([this] { return !program_.Measuring->Scanning() && !program_.Measuring->Busy(); }, 60000));
  EXPECT_TRUE(Find<QPushButton>(Form1(), "OpenComm")->isEnabled());
  EXPECT_TRUE(Find<QAction>(Form1(), "Otwrz1")->isEnabled());
  EXPECT_EQ(Caption(), Tr("&Connect", "&Połącz"));
}

}  // namespace
