// The page of the live view in a headless Chromium, served by the real web server over the real
// data of a run, which the test feeds as the window would: what the page shows of the texts it is
// given in the edition's language, its token on every request, its event stream's points, state
// changes and resets, and a server that goes away and comes back.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/colours.h"
#include "frame/edition.h"
#include "frame/settings.h"
#include "support/browser.h"
#include "web/local_time.h"
#include "web/web_data.h"
#include "web/web_server.h"

namespace {

constexpr const char* kToken = "s3cr%t";  // needs encoding in a query
constexpr const char* kTokenQuery = "s3cr%25t";
constexpr double kStartMs = 1709630100000;  // 2024-03-05 09:15 UTC

// What the page shows, read in one script. `ink` counts the chart's pixels near each line's colour.
constexpr const char* kReadPage = R"(
  const q = (s) => document.querySelector(s);
  const channel = (n) => q('.channel[data-channel="' + n + '"]');
  const part = (n, p) => channel(n) ? channel(n).querySelector(p) : null;
  const text = (n, p) => part(n, p) ? part(n, p).textContent : null;
  const style = (n, p, s) => part(n, p) ? getComputedStyle(part(n, p))[s] : null;
  const canvas = q('#chart');
  const ink = {red: 0, blue: 0};
  if (canvas && canvas.width > 0 && canvas.height > 0) {
    const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] > 200 && d[i + 1] < 90 && d[i + 2] < 90) ++ink.red;
      if (d[i] < 90 && d[i + 1] < 90 && d[i + 2] > 200) ++ink.blue;
    }
  }
  const resources = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
      .map((e) => ({name: e.name, status: e.responseStatus === undefined ? -1 : e.responseStatus}));
  return {phase: q('#phase') ? q('#phase').textContent : null, markers: q('#markers') ? q('#markers').textContent : null,
          connection: q('#connection') ? q('#connection').dataset.state : null, language: document.documentElement.lang,
          value1: text(1, '.value'), value2: text(2, '.value'), name1: text(1, '.name'), level2: text(2, '.level'),
          missing2: text(2, '.missing'), colour1: style(1, '.value', 'backgroundColor'),
          colour2: style(2, '.value', 'backgroundColor'), ink2: style(2, '.value', 'color'),
          active: q('#active-channel') ? q('#active-channel').textContent : null,
          recent: q('#range-recent') ? q('#range-recent').textContent : null,
          header: q('header') ? getComputedStyle(q('header')).backgroundColor : null,
          columns: canvas ? Number(canvas.dataset.columns || 0) : 0, lines: canvas ? canvas.dataset.lines || '' : '',
          ink: ink, resources: resources, body: document.body ? document.body.innerText : ''};
)";

// The page's texts in the edition's language.
struct TTexts {
  const char* Language;
  const char* Measuring;
  const char* Ended;    // the process markers at msStopped
  const char* Running;  // at msStarted
  const char* Low;
  const char* High;
  const char* Recent;
};

const TTexts& Texts() {
  static const TTexts en{"en", "Measuring", "Ended", "Running", "Too low", "Too high", "Last 3 hours"};
  static const TTexts pl{"pl", "Pomiar", "Zakończony", "Trwa", "Za niska", "Za wysoka", "Ostatnie 3 godziny"};
  return Edition().EnglishTexts ? en : pl;
}

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TBrowser::Installed())
      GTEST_SKIP() << "/usr/bin/chromium or /usr/bin/chromedriver is missing (tools/deps.sh installs them)";
  }
  void TearDown() override {
    server_.reset();  // before the data it reads
    data_.reset();
  }

  // The run's data and its server; port 0 picks a free one, a given one is the port of a server
  // that went away.
  void Serve(int port = 0) {
    server_.reset();
    data_ = std::make_unique<TWebData>();
    server_ = std::make_unique<TWebServer>(*data_, TWebOptions{true, "127.0.0.1", port, kToken});
    ASSERT_EQ(server_->Start(), "");
    ASSERT_GT(server_->Port(), 0);
    TSettings s;
    s.ChannelCount = 2;
    s.ChannelName[1] = Q("Piec łódź");
    s.ChannelName[2] = QStringLiteral("Channel 2");
    s.LineShown[1] = s.LineShown[2] = true;
    s.LineColour[1] = Rgb(255, 0, 0);
    s.LineColour[2] = Rgb(0, 0, 255);
    data_->Settings(s);
    data_->Phase(TWebPhase::Measuring);
  }
  std::string Url(bool withToken = true) const {
    return "http://127.0.0.1:" + std::to_string(server_->Port()) + "/" + (withToken ? "?token=" : "") +
           (withToken ? kTokenQuery : "");
  }

  // Points of one line at the given offsets from kStartMs (seconds), as the chart takes them: x in
  // days since 1899-12-30 local time.
  void Points(int line, const std::vector<std::pair<int, double>>& points) {
    TLocalTime time;
    std::vector<double> xy;
    for (const auto& [seconds, y] : points) {
      xy.push_back(time.LocalDays(kStartMs + 1000.0 * seconds));
      xy.push_back(y);
    }
    data_->Points(line, xy.data(), xy.data() + 1, 2 * sizeof(double), points.size());
  }

  // Polls the page until `done` holds; the bound only ends a test that has already failed.
  bool WaitForPage(const std::function<bool(const QJsonObject&)>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      const std::optional<QJsonValue> read = browser_->Execute(kReadPage);
      page_ = read ? read->toObject() : QJsonObject();
      if (done(page_)) return true;
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }
  std::string Shown() const {
    QJsonObject p = page_;
    p.remove("body");
    return QJsonDocument(p).toJson().toStdString();
  }
  void OpenBrowser() {
    browser_ = std::make_unique<TBrowser>();
    ASSERT_TRUE(browser_->Ready()) << browser_->Error();
  }

  std::unique_ptr<TWebData> data_;
  std::unique_ptr<TWebServer> server_;
  std::unique_ptr<TBrowser> browser_;
  QJsonObject page_;
};

TEST_F(WebPageTest, ShowsTheRunAsGivenInTheProgramsLanguageAndCarriesItsToken) {
  const TTexts& t = Texts();
  Serve();
  data_->ActiveChannel(2);
  data_->Value(1, QStringLiteral("+0123.4"));
  data_->Value(2, QStringLiteral("-0012.5"));
  data_->Level(2, TWebLevel::Low);
  data_->AlarmShown(true);
  data_->Markers(16);
  data_->ReplyMissing(2);
  data_->ReplyMissing(2);
  Points(1, {{0, 120}, {100, 121}, {200, 125}});
  Points(2, {{0, -10}, {300, -12.5}});
  data_->Settle();
  OpenBrowser();
  ASSERT_TRUE(browser_->Navigate(Url())) << browser_->Error();
  ASSERT_TRUE(WaitForPage([](const QJsonObject& p) {
    return p.value("value2") == "-0012.5" && p.value("columns").toInt() == 5 &&
           p.value("connection") == "live";
  })) << Shown();
  EXPECT_EQ(page_.value("value1").toString(),
            QStringLiteral("+0123.4"));  // the text as given, sign and zeros
  EXPECT_EQ(page_.value("colour1").toString(), QStringLiteral("rgb(255, 251, 240)"));
  EXPECT_EQ(page_.value("colour2").toString(), QStringLiteral("rgb(0, 0, 255)"));
  EXPECT_EQ(page_.value("ink2").toString(),
            QStringLiteral("rgb(255, 255, 255)"));  // white on the alarm colour
  EXPECT_EQ(page_.value("name1").toString(), Q("Piec łódź"));
  EXPECT_EQ(page_.value("active").toString(), QStringLiteral("Channel 2"));
  EXPECT_EQ(page_.value("language").toString(), Q(t.Language));
  EXPECT_EQ(page_.value("phase").toString(), Q(t.Measuring));
  EXPECT_EQ(page_.value("markers").toString(), Q(t.Ended));
  EXPECT_EQ(page_.value("level2").toString(), Q(t.Low));
  EXPECT_EQ(page_.value("recent").toString(), Q(t.Recent));
  EXPECT_TRUE(page_.value("missing2").toString().endsWith(QStringLiteral(": 2"))) << Shown();
  EXPECT_TRUE(page_.value("body").toString().contains(QStringLiteral("ALARM !!!")));
  // Both lines drawn, each in its colour.
  EXPECT_EQ(page_.value("lines").toString(), QStringLiteral("1,2"));
  EXPECT_GT(page_.value("ink").toObject().value("red").toInt(), 20) << Shown();
  EXPECT_GT(page_.value("ink").toObject().value("blue").toInt(), 20) << Shown();

  // The server refuses anything without the token, so the style sheet applied, the state and lines
  // shown and the stream live mean each request carried it; those the browser lists say so too.
  EXPECT_EQ(page_.value("header").toString(), QStringLiteral("rgb(43, 58, 74)"));  // from style.css
  const QJsonArray resources = page_.value("resources").toArray();
  EXPECT_GE(resources.size(), 4);  // the page, its two files and at least one series
  for (const QJsonValue& r : resources) {
    const QString name = r.toObject().value("name").toString();
    EXPECT_TRUE(name.contains(QStringLiteral("token=") + kTokenQuery)) << name.toStdString();
    const int status = r.toObject().value("status").toInt();
    EXPECT_TRUE(status == 200 || status == -1) << name.toStdString() << " " << status;
  }
  // Without it the page itself is refused.
  ASSERT_TRUE(browser_->Navigate(Url(false))) << browser_->Error();
  ASSERT_TRUE(WaitForPage([](const QJsonObject& p) { return p.value("body").toString().contains("token"); }))
      << Shown();
  EXPECT_TRUE(page_.value("phase").isNull()) << Shown();
}

TEST_F(WebPageTest, FollowsItsEventsCatchesUpWhenTheServerComesBackAndReloadsAfterAReset) {
  const TTexts& t = Texts();
  Serve();
  data_->Value(1, QStringLiteral("+0123.4"));
  data_->Value(2, QStringLiteral("-0012.5"));
  data_->Level(2, TWebLevel::Low);
  Points(1, {{0, 120}, {100, 121}, {200, 125}});
  Points(2, {{0, -10}, {300, -12.5}});
  OpenBrowser();
  ASSERT_TRUE(browser_->Navigate(Url())) << browser_->Error();
  ASSERT_TRUE(WaitForPage([](const QJsonObject& p) {
    return p.value("connection") == "live" && p.value("columns").toInt() == 5;
  })) << Shown();

  // A live point extends its line by a column; a change of state replaces value, colour and texts.
  Points(2, {{400, -13}});
  data_->Value(2, QStringLiteral("+0031.0"));
  data_->Level(2, TWebLevel::High);
  data_->Markers(11);
  ASSERT_TRUE(WaitForPage([](const QJsonObject& p) {
    return p.value("columns").toInt() == 6 && p.value("value2") == "+0031.0" &&
           p.value("colour2") == "rgb(255, 0, 0)";
  })) << Shown();
  EXPECT_EQ(page_.value("level2").toString(), Q(t.High));
  EXPECT_EQ(page_.value("markers").toString(), Q(t.Running));

  // The program ends and starts again on the same port with a run of its own: the page notices the
  // lost stream, reconnects by itself and shows the new run, lines included.
  const int port = server_->Port();
  server_.reset();
  ASSERT_TRUE(WaitForPage([](const QJsonObject& p) { return p.value("connection") == "lost"; })) << Shown();
  Serve(port);
  ASSERT_EQ(server_->Port(), port);
  data_->Value(2, QStringLiteral("+0040.0"));
  data_->Level(2, TWebLevel::High);
  Points(1, {{1000, 130}, {1100, 131}});
  Points(2, {{1000, 40}});
  ASSERT_TRUE(WaitForPage([](const QJsonObject& p) {
    return p.value("connection") == "live" && p.value("value2") == "+0040.0" &&
           p.value("columns").toInt() == 3;
  })) << Shown();
  EXPECT_EQ(page_.value("colour2").toString(), QStringLiteral("rgb(255, 0, 0)"));

  // A log is opened: the lines empty, and its points come through the series alone, after the page
  // has already loaded the empty one.
  data_->LinesCleared();
  data_->Phase(TWebPhase::Replayed);
  ASSERT_TRUE(WaitForPage([](const QJsonObject& p) { return p.value("columns").toInt() == 0; })) << Shown();
  Points(1, {{0, 20}, {60, 22}, {120, 25}, {180, 24}});
  ASSERT_TRUE(WaitForPage([](const QJsonObject& p) { return p.value("columns").toInt() == 4; })) << Shown();
  EXPECT_EQ(page_.value("lines").toString(), QStringLiteral("1,2"));
}

}  // namespace
