// The live view in a real browser: the program measures against the simulator and serves its page
// on a loopback port; a headless Chromium loads the page and must show what the window shows.

#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <string>

#include "device/commands.h"
#include "frame/colours.h"
#include "measuring_fixture.h"
#include "support/browser.h"
#include "support/form_controls.h"
#include "web/web_server.h"

namespace {

// What the page shows, read in one script: each channel's value text, field colour (as the browser
// computed it) and alarm level, the run phase, the alarm banner and the chart's drawn lines.
constexpr const char* kReadPage = R"(
  const q = (s) => document.querySelector(s);
  const channels = {};
  for (const c of document.querySelectorAll('.channel')) {
    const v = c.querySelector('.value');
    channels[c.dataset.channel] = {value: v.textContent, background: getComputedStyle(v).backgroundColor,
                                   level: c.dataset.level, name: c.querySelector('.name').textContent};
  }
  const alarm = q('#alarm');
  return {phase: q('#phase').dataset.phase, alarm: !alarm.hidden, alarmText: alarm.textContent,
          language: document.documentElement.lang, channels: channels,
          lines: q('#chart').dataset.lines || '', columns: Number(q('#chart').dataset.columns || 0)};
)";

QString Css(const QColor& c) {
  return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

class WebBrowserTest : public MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    if (!TBrowser::Installed())
      GTEST_SKIP() << "/usr/bin/chromium or /usr/bin/chromedriver is missing (tools/deps.sh installs them)";
    program_.Web.Enabled = true;
    program_.Web.Port = 0;  // any free loopback port
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(program_.WebServer->Port()) + "/"; }

  QJsonObject Page(TBrowser& browser) {
    const std::optional<QJsonValue> page = browser.Execute(kReadPage);
    return page ? page->toObject() : QJsonObject();
  }
  static QJsonObject Channel(const QJsonObject& page, int k) {
    return page.value("channels").toObject().value(QString::number(k)).toObject();
  }

  // Whether the page shows channel k as the window does: the same value text and field colour.
  bool ShowsAsWindow(const QJsonObject& page, int k) {
    const QLineEdit* field = ValueField(Form1(), k);
    const QJsonObject c = Channel(page, k);
    return !field->text().isEmpty() && c.value("value").toString() == field->text() &&
           c.value("background").toString() == Css(field->palette().color(QPalette::Base));
  }

  // Polls page and window, the program running meanwhile, until `done` holds for both.
  bool WaitForPage(TBrowser& browser, const std::function<bool(const QJsonObject&)>& done,
                   QJsonObject& page) {
    return WaitUntil(
        [&] {
          page = Page(browser);
          return done(page);
        },
        60000);
  }
};

TEST_F(WebBrowserTest, ShowsTheWindowsValuesAndAnAlarmAsItBegins) {
  TSettings s = Channels(4);
  const char* names[] = {"Room", "Cooling", "Kiln top", "Kiln base"};
  for (int k = 1; k <= 4; ++k) {
    s.ChannelName[k] = QString::fromLatin1(names[k - 1]);
    s.LineShown[k] = true;  // the page charts the lines the window shows
    s.LineColour[k] = kStartColours[k - 1];
  }
  s.AlarmOn[1] = true;  // channel 1: 21.4 against 25/22: below the band from the first pass
  s.HighLimit[2] = QStringLiteral("30");
  s.LowLimit[2] = QStringLiteral("20");  // channel 2: 35 is too high, once its alarm is switched on
  // Channels 3 and 4 heat up over the run's passes, as a furnace does.
  const int passMs = kQueryPauseMs + (Edition().AddressedMeters ? 0 : 2000);
  StartWith({"--query-step", std::to_string(passMs / 1000.0), "--channel", "1=const:21.4", "--channel",
             "2=const:35", "--channel", "3=heat:20:180:400", "--channel", "4=heat:18:120:500"},
            s);
  ASSERT_NE(program_.WebServer, nullptr);
  ASSERT_TRUE(Connect());
  MeasureFaster(5 * kFactor);
  Press();  // Measure
  ASSERT_TRUE(WaitForRows(1));

  TBrowser browser;
  ASSERT_TRUE(browser.Ready()) << browser.Error();
  ASSERT_TRUE(browser.Navigate(Url())) << browser.Error();
  QJsonObject page;
  ASSERT_TRUE(WaitForPage(
      browser, [&](const QJsonObject& p) { return ShowsAsWindow(p, 1) && ShowsAsWindow(p, 2); }, page))
      << browser.Error() << " " << QJsonDocument(page).toJson().constData();
  EXPECT_EQ(Channel(page, 1).value("value").toString(), QStringLiteral("+0021.4"));
  EXPECT_EQ(Channel(page, 1).value("background").toString(), Css(QColor(0, 0, 255)));
  EXPECT_EQ(Channel(page, 1).value("level").toString(), QStringLiteral("low"));
  EXPECT_EQ(Channel(page, 2).value("value").toString(), QStringLiteral("+0035.0"));
  EXPECT_EQ(Channel(page, 2).value("level").toString(), QStringLiteral("inside"));
  EXPECT_EQ(Channel(page, 1).value("name").toString(), NameLabel(Form1(), 1)->text());
  EXPECT_EQ(page.value("phase").toString(), QStringLiteral("measuring"));
  EXPECT_EQ(page.value("language").toString(), QString::fromLatin1(Edition().EnglishTexts ? "en" : "pl"));
  EXPECT_TRUE(page.value("alarm").toBool());
  EXPECT_EQ(page.value("alarmText").toString(), Find<QLabel>(Form1(), "Label6")->text());
  // The chart draws both lines from the run's points.
  ASSERT_TRUE(WaitForPage(
      browser,
      [](const QJsonObject& p) { return p.value("lines") == "1,2,3,4" && p.value("columns").toInt() >= 8; },
      page))
      << QJsonDocument(page).toJson().constData();

  // Channel 2's alarm is switched on in the settings window: its field turns red in the window,
  // and the page follows from its event stream without being reloaded.
  const QString cream = Css(ValueField(Form1(), 2)->palette().color(QPalette::Base));
  AlarmBox(Form3(), 2)->setChecked(true);
  ASSERT_TRUE(WaitForPage(
      browser,
      [&](const QJsonObject& p) {
        return ValueField(Form1(), 2)->palette().color(QPalette::Base) == QColor(255, 0, 0) &&
               ShowsAsWindow(p, 2);
      },
      page))
      << QJsonDocument(page).toJson().constData();
  EXPECT_NE(cream, Css(QColor(255, 0, 0)));
  EXPECT_EQ(Channel(page, 2).value("level").toString(), QStringLiteral("high"));
  EXPECT_TRUE(ShowsAsWindow(page, 1));

  // For the user guide: the page on a phone during this run.
  const QByteArray shot = qgetenv("THERMOLOG_WEB_SCREENSHOT");
  if (!shot.isEmpty()) {
    ASSERT_TRUE(WaitForRows(40));  // the furnace's lines well on their way
    TBrowser phone(TViewport{412, 915, true});
    ASSERT_TRUE(phone.Ready()) << phone.Error();
    ASSERT_TRUE(phone.Navigate(Url())) << phone.Error();
    ASSERT_TRUE(WaitForPage(
        phone, [&](const QJsonObject& p) { return ShowsAsWindow(p, 2) && p.value("columns").toInt() >= 2; },
        page));
    QFile out(QString::fromLocal8Bit(shot));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(phone.Screenshot());
  }
}

}  // namespace
