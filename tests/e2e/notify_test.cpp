#include <QDBusMessage>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <array>
#include <optional>

#include "files/log_file.h"
#include "frame/texts.h"
#include "measuring_fixture.h"
#include "private_bus.h"
#include "ui/notifier.h"
#include "ui/run_watch.h"

namespace {

// What the run has told its listeners so far, per channel.
struct TSeen : TRunListener {
  std::array<int, 10> Values{}, Missing{}, Levels{};
  bool AlarmOn = false;
  void ValueShown(int channel, const QString&) override { ++Values[channel]; }
  void ReplyMissing(int channel) override { ++Missing[channel]; }
  void AlarmLevel(int channel, TAlarmLevel) override { ++Levels[channel]; }
  void AlarmShown(bool shown) override { AlarmOn = shown; }
};

const QString kSentinel = QStringLiteral("sentinel");

// The program measuring against the simulator, its notifications going to a private bus; its
// window is not shown, so it is not the active window.
class NotifyTest : public MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    ASSERT_TRUE(bus_.Ready()) << bus_.Output().toStdString();
    programBus_ = bus_.Connect();
    ASSERT_TRUE(programBus_->isConnected());
    program_.NotificationBus = programBus_;
  }
  void TearDown() override {
    program_.Watch.Remove(&seen_);
    MeasuringTest::TearDown();
  }

  void Serve() { ASSERT_TRUE(service_.Serve(bus_.Connect())); }

  // Starts the program and connects; `seen_` follows the run from here.
  void Run(std::vector<std::string> simArgs, const TSettings& settings) {
    StartWith(std::move(simArgs), settings);
    ASSERT_FALSE(Form1().isActiveWindow());
    program_.Watch.Add(&seen_);
    ASSERT_TRUE(Connect());
    Press();
  }

  // The adapter is pulled out until the meter has missed `passes` passes.
  void Silence(int passes) {
    const int missing = seen_.Missing[1];
    ASSERT_TRUE(sim_->Unplug());
    ASSERT_TRUE(WaitUntil([&] { return seen_.Missing[1] >= missing + passes; }, 60000));
  }
  // It is plugged in again until the meter has answered.
  void Answer() {
    const int values = seen_.Values[1];
    ASSERT_TRUE(sim_->Replug());
    ASSERT_TRUE(WaitUntil([&] { return seen_.Values[1] > values; }, 60000));
  }

  bool WaitForNotices(size_t count) {
    return WaitUntil([&] { return service_.Received.size() >= count; }, 60000);
  }

  // Every notification the program sent until now. A call of the test's own on the program's
  // connection reaches the service after everything sent before it.
  std::vector<TReceivedNotice> NoticesSoFar() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << kSentinel << uint(0) << QString() << QString() << QString() << QStringList() << QVariantMap()
         << int(-1);
    EXPECT_TRUE(programBus_->send(call));
    const auto sentinel = [](const TReceivedNotice& n) { return n.App == kSentinel; };
    EXPECT_TRUE(
        WaitUntil([&] { return std::any_of(service_.Received.begin(), service_.Received.end(), sentinel); }));
    std::vector<TReceivedNotice> notices = service_.Received;
    notices.erase(std::remove_if(notices.begin(), notices.end(), sentinel), notices.end());
    return notices;
  }

  static void ExpectFromTheProgram(const TReceivedNotice& n, int urgency) {
    EXPECT_EQ(n.App, QCoreApplication::applicationName());
    EXPECT_EQ(n.Icon, QCoreApplication::applicationName());
    EXPECT_EQ(n.DesktopEntry, QCoreApplication::applicationName());
    EXPECT_EQ(n.Urgency.metaType(), QMetaType::fromType<uchar>()) << n.Summary.toStdString();
    EXPECT_EQ(n.Urgency.toInt(), urgency) << n.Summary.toStdString();
  }

  TPrivateBus bus_;
  std::optional<QDBusConnection> programBus_;
  TNotificationService service_;
  TSeen seen_;
};

TSettings Named(int channels) {
  TSettings s = Channels(channels);
  s.ChannelName[1] = QStringLiteral("Kiln top");
  s.ChannelName[2] = QStringLiteral("Żarzenie");
  return s;
}

TSettings WithAlarms(int channels, const char* high, const char* low) {
  TSettings s = Named(channels);
  for (int c = 1; c <= channels; ++c) {
    s.AlarmOn[c] = true;
    s.HighLimit[c] = QString::fromLatin1(high);
    s.LowLimit[c] = QString::fromLatin1(low);
  }
  return s;
}

QString Reading(const char* value) { return Tr("Reading: %1", "Odczyt: %1").arg(QString::fromLatin1(value)); }
QString NoAnswer() { return Tr("No answer: %1", "Brak odpowiedzi: %1").arg(QStringLiteral("Kiln top")); }

TEST_F(NotifyTest, AnAlarmThatBeginsAndOneThatEndsEachGiveOneNotificationNamingTheChannel) {
  Serve();
  // Every answered query moves the simulated time on by a second: channel 1 goes above the band
  // and back, channel 2 falls below it and stays there.
  Run({"--query-step", "1", "--channel", "1=profile:0=20,6=20,7=50,12=50,13=20", "--channel",
       "2=profile:0=30,8=30,9=5"},
      WithAlarms(2, "40", "10"));
  ASSERT_TRUE(WaitForNotices(3));
  // Several more checks of both channels, in and out of band as before: nothing more to tell.
  const std::array<int, 10> levels = seen_.Levels;
  ASSERT_TRUE(
      WaitUntil([&] { return seen_.Levels[1] >= levels[1] + 4 && seen_.Levels[2] >= levels[2] + 4; }));
  const std::vector<TReceivedNotice> notices = NoticesSoFar();
  ASSERT_EQ(notices.size(), 3u);

  struct Expected {
    QString Summary, Body;
    int Urgency;
  };
  const Expected expected[] = {
      {Tr("Alarm: %1 too high", "Alarm: %1 – za wysoka temperatura").arg(QStringLiteral("Kiln top")),
       Reading("+0050.0"), 2},
      {Tr("Alarm: %1 too low", "Alarm: %1 – za niska temperatura").arg(QStringLiteral("Żarzenie")),
       Reading("+0005.0"), 2},
      {Tr("Alarm ended: %1", "Koniec alarmu: %1").arg(QStringLiteral("Kiln top")), Reading("+0020.0"), 1},
  };
  for (const Expected& e : expected) {
    const auto found = std::find_if(notices.begin(), notices.end(),
                                    [&](const TReceivedNotice& n) { return n.Summary == e.Summary; });
    ASSERT_NE(found, notices.end()) << e.Summary.toStdString();
    EXPECT_EQ(found->Body, e.Body);
    ExpectFromTheProgram(*found, e.Urgency);
  }
}

TEST_F(NotifyTest, AMeterSilentForThreePassesGivesOneNotificationUntilItAnswersAgain) {
  Serve();
  Run({"--channel", "1=const:33.3"}, Named(1));
  ASSERT_TRUE(WaitUntil([&] { return seen_.Values[1] >= 1; }));
  for (int episode = 1; episode <= 2; ++episode) {
    const int missing = seen_.Missing[1];
    Silence(1);
    ASSERT_TRUE(WaitForNotices(size_t(episode)));
    EXPECT_GE(seen_.Missing[1], missing + 3);
    // The silence goes on without another notification; the next answer ends it.
    ASSERT_TRUE(WaitUntil([&] { return seen_.Missing[1] >= missing + 6; }, 60000));
    Answer();
  }
  const std::vector<TReceivedNotice> notices = NoticesSoFar();
  ASSERT_EQ(notices.size(), 2u);
  for (const TReceivedNotice& n : notices) {
    EXPECT_EQ(n.Summary, NoAnswer());
    ExpectFromTheProgram(n, 2);
  }
}

TEST_F(NotifyTest, ALogThatCannotBeWrittenGivesOneNotificationWithTheError) {
  Serve();
  Run({"--channel", "1=ramp:10:1"}, Named(1));
  ASSERT_TRUE(WaitForRows(2));
  // Something takes the log's place: every pass fails to write.
  Press();  // Suspend, so the file is not in the middle of a pass
  ASSERT_TRUE(BlockTheLog());
  const size_t messages = dialogs_.Messages().size();
  Press();  // Resume
  ASSERT_TRUE(WaitForNotices(1));
  const int values = seen_.Values[1];
  ASSERT_TRUE(WaitUntil([&] { return seen_.Values[1] >= values + 3; }));  // failing on
  const std::vector<TReceivedNotice> notices = NoticesSoFar();
  ASSERT_EQ(notices.size(), 1u);
  ASSERT_EQ(dialogs_.Messages().size(), messages + 1);
  const QString error = dialogs_.Messages().back().Text;
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(notices[0].Summary, Tr("Log not written", "Plik pomiarów nie zapisany"));
  EXPECT_EQ(notices[0].Body, LogNotWrittenText(error));
  ExpectFromTheProgram(notices[0], 2);
}

// The window is shown and active: what it shows needs no notification. The window's painting runs
// partly on threads ThreadSanitizer cannot follow, as in the chart's view tests.
class NotifyWhileShownTest : public NotifyTest {};

TEST_F(NotifyWhileShownTest, NothingWhileTheWindowIsActiveAndAgainOnceTheUserTurnsAway) {
  Serve();
  StartWith({"--channel", "1=const:35"}, WithAlarms(1, "30", "10"));
  Form1().show();
  Form1().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form1()));
  program_.Watch.Add(&seen_);
  ASSERT_TRUE(Connect());
  Press();
  ASSERT_TRUE(WaitUntil([&] { return seen_.AlarmOn; }));
  Silence(4);
  Answer();
  EXPECT_TRUE(Form1().isActiveWindow());

  QWidget elsewhere;  // the user turns to another program
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  ASSERT_FALSE(Form1().isActiveWindow());
  Silence(4);
  const std::vector<TReceivedNotice> notices = NoticesSoFar();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Summary, NoAnswer());
}

struct AbsentCase {
  const char* name;
  bool bus;  // the bus runs without a notification service; else there is no session bus at all
};

void PrintTo(const AbsentCase& c, std::ostream* os) { *os << c.name; }

class NotifyWithoutServiceTest : public NotifyTest, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(NotifyWithoutServiceTest, TheRunGoesOnAndNothingIsShown) {
  if (!GetParam().bus) {
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));  // see main.cpp
    program_.NotificationBus.reset();
  }
  Run({"--channel", "1=const:35"}, WithAlarms(1, "30", "10"));
  ASSERT_TRUE(WaitUntil([&] { return seen_.AlarmOn && seen_.Values[1] >= 3; }));
  Silence(4);
  Answer();
  EXPECT_EQ(dialogs_.Messages().size(), 1u);  // the instrument's name at Connect, nothing else
  EXPECT_EQ(Caption(), Tr("&Suspend", "&Wstrzymaj"));
  if (!GetParam().bus) return;

  // A service that starts later hears of what happens from then on, and only of that.
  Serve();
  Silence(4);
  const std::vector<TReceivedNotice> notices = NoticesSoFar();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Summary, NoAnswer());
}

INSTANTIATE_TEST_SUITE_P(Absent, NotifyWithoutServiceTest,
                         ::testing::Values(AbsentCase{"NoServiceOnTheBus", true}, AbsentCase{"NoBus", false}),
                         [](const ::testing::TestParamInfo<AbsentCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
