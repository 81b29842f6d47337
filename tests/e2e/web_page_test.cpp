// The page of the live view in a headless Chromium, against a small server in the test that plays
// the program's API: what the page does with a token, with the texts it is given, with its event
// stream's points, state changes, resets and drops.

#include <gtest/gtest.h>
#include <httplib.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "support/browser.h"

namespace {

constexpr const char* kToken = "s3cr%t";  // needs encoding in a query
constexpr const char* kTokenQuery = "s3cr%25t";

std::string State(const char* language, const char* value2, const char* colour2, const char* level2,
                  int markers) {
  return std::string(R"({"program":"thermolog-)") + language + R"(","language":")" + language +
         R"(","phase":"measuring","alarm":true,"alarmText":"ALARM !!!","activeChannel":2,"markers":)" +
         std::to_string(markers) +
         R"(,"lastReadingMs":1709630100000,"rowsWritten":3,"logFailing":false,"channels":[)"
         R"({"number":1,"name":"Piec łódź","value":" 123.4","level":"inside","fieldColour":"#fffbf0","lineColour":"#ff0000","shown":true,"missingReplies":0},)"
         R"({"number":2,"name":"Channel 2","value":")" +
         value2 + R"(","level":")" + level2 + R"(","fieldColour":")" + colour2 +
         R"(","lineColour":"#0000ff","shown":true,"missingReplies":2}]})";
}

constexpr const char* kSeries =
    R"({"fromMs":1709629800000,"toMs":1709630100000,"width":1000,"lines":[)"
    R"({"channel":1,"name":"Piec łódź","colour":"#ff0000","columns":[[1709629800000,1709629800000,120,120,120,120],[1709629900000,1709630000000,121,119,125,123]]},)"
    R"({"channel":2,"name":"Channel 2","colour":"#0000ff","columns":[[1709629800000,1709630100000,-10,-14,-9,-12.5]]}]})";

// The API as the program serves it, with a token required on every route, events queued by the
// test, and a stream the test can drop.
class TFakeApi {
 public:
  explicit TFakeApi(std::string state) : state_(std::move(state)) {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++requests_[req.path];
      if (req.get_param_value("token") == kToken) return httplib::Server::HandlerResponse::Unhandled;
      ++refused_;
      res.status = 401;
      return httplib::Server::HandlerResponse::Handled;
    });
    for (const char* file : {"/index.html", "/app.js", "/style.css"}) {
      const std::string path = file;
      server_.Get(path == "/index.html" ? "/" : path,
                  [path](const httplib::Request&, httplib::Response& res) {
                    QFile f(QStringLiteral(THERMOLOG_PAGE_DIR) + QString::fromStdString(path));
                    const bool read = f.open(QIODevice::ReadOnly);
                    const char* type = path.ends_with(".js")    ? "text/javascript"
                                       : path.ends_with(".css") ? "text/css"
                                                                : "text/html";
                    res.status = read ? 200 : 404;
                    res.set_content(f.readAll().toStdString(), type);
                  });
    }
    server_.Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(state_, "application/json");
    });
    server_.Get("/api/series", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kSeries, "application/json");
    });
    server_.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
      const int stream = ++streams_;
      res.set_chunked_content_provider("text/event-stream", [this, stream](size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex_);
        // Woken by Send, Drop and the end of the test; the timeout only lets a dead client go.
        changed_.wait_for(lock, std::chrono::milliseconds(200),
                          [&] { return !events_.empty() || dropped_ >= stream || stopping_; });
        if (dropped_ >= stream || stopping_) return false;  // the stream ends without a goodbye
        for (; !events_.empty(); events_.pop_front())
          sink.write(events_.front().data(), events_.front().size());
        return true;
      });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TFakeApi() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    server_.stop();
    thread_.join();
  }

  int Port() const { return port_; }
  void Send(const std::string& event, const std::string& data) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back("event: " + event + "\ndata: " + data + "\n\n");
    }
    changed_.notify_all();
  }
  void SetState(std::string state) {
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
  }
  void DropStream() {
    {
      std::lock_guard lock(mutex_);
      dropped_ = streams_;
    }
    changed_.notify_all();
  }
  int Requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return requests_[path];
  }
  int Refused() {
    std::lock_guard lock(mutex_);
    return refused_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;  // the server's threads and the test's
  std::condition_variable changed_;
  std::string state_;
  std::deque<std::string> events_;
  std::map<std::string, int> requests_;
  int refused_ = 0;
  std::atomic<int> streams_{0};
  int dropped_ = 0;  // streams up to this one end
  bool stopping_ = false;
};

constexpr const char* kReadPage = R"(
  const q = (s) => document.querySelector(s);
  const channel = (n) => q('.channel[data-channel="' + n + '"]');
  const value = (n) => channel(n) ? channel(n).querySelector('.value') : null;
  return {phase: q('#phase').textContent, markers: q('#markers').textContent, connection: q('#connection').dataset.state,
          value1: value(1) ? value(1).textContent : null, value2: value(2) ? value(2).textContent : null,
          colour2: value(2) ? getComputedStyle(value(2)).backgroundColor : null,
          level2: channel(2) ? channel(2).querySelector('.level').textContent : null,
          name1: channel(1) ? channel(1).querySelector('.name').textContent : null,
          missing2: channel(2) ? channel(2).querySelector('.missing').textContent : null,
          active: q('#active-channel').textContent, recent: q('#range-recent').textContent,
          columns: Number(q('#chart').dataset.columns || 0), lines: q('#chart').dataset.lines || ''};
)";

class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TBrowser::Installed())
      GTEST_SKIP() << "/usr/bin/chromium or /usr/bin/chromedriver is missing (tools/deps.sh installs them)";
  }

  // Polls the page until `done` holds; the bound only ends a test that has already failed.
  static bool WaitForPage(TBrowser& browser, const std::function<bool(const QJsonObject&)>& done,
                          QJsonObject& page) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      const std::optional<QJsonValue> read = browser.Execute(kReadPage);
      page = read ? read->toObject() : QJsonObject();
      if (done(page)) return true;
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }
  static std::string Shown(const QJsonObject& page) { return QJsonDocument(page).toJson().toStdString(); }
};

struct LanguageCase {
  const char* language;
  const char* phase;
  const char* ended;  // the process markers at 16
  const char* low;
  const char* recent;
};

class WebPageLanguageTest : public WebPageTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(WebPageLanguageTest, ShowsTheStateAsGivenInTheProgramsLanguageAndCarriesTheToken) {
  const LanguageCase& c = GetParam();
  TFakeApi api(State(c.language, "-0012.5", "#0000ff", "low", 16));
  TBrowser browser;
  ASSERT_TRUE(browser.Ready()) << browser.Error();
  ASSERT_TRUE(browser.Navigate("http://127.0.0.1:" + std::to_string(api.Port()) + "/?token=" + kTokenQuery));
  QJsonObject page;
  ASSERT_TRUE(WaitForPage(
      browser,
      [](const QJsonObject& p) { return p.value("value2") == "-0012.5" && p.value("columns").toInt() >= 3; },
      page))
      << Shown(page);
  EXPECT_EQ(page.value("value1").toString(), QStringLiteral(" 123.4"));  // the text as given, space kept
  EXPECT_EQ(page.value("colour2").toString(), QStringLiteral("rgb(0, 0, 255)"));
  EXPECT_EQ(page.value("name1").toString(), QString::fromUtf8("Piec łódź"));
  EXPECT_EQ(page.value("active").toString(), QStringLiteral("Channel 2"));
  EXPECT_EQ(page.value("phase").toString(), QString::fromUtf8(c.phase));
  EXPECT_EQ(page.value("markers").toString(), QString::fromUtf8(c.ended));
  EXPECT_EQ(page.value("level2").toString(), QString::fromUtf8(c.low));
  EXPECT_EQ(page.value("recent").toString(), QString::fromUtf8(c.recent));
  EXPECT_TRUE(page.value("missing2").toString().endsWith(QStringLiteral(": 2"))) << Shown(page);
  EXPECT_EQ(page.value("lines").toString(), QStringLiteral("1,2"));
  // Every request the page made carried its token: the page, its files, the API and the stream.
  EXPECT_EQ(api.Refused(), 0);
  EXPECT_GE(api.Requests("/api/state"), 1);
  EXPECT_GE(api.Requests("/api/series"), 1);
  EXPECT_GE(api.Requests("/events"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WebPageLanguageTest,
    ::testing::Values(LanguageCase{"en", "Measuring", "Ended", "Too low", "Last 3 hours"},
                      LanguageCase{"pl", "Pomiar", "Zakończony", "Za niska", "Ostatnie 3 godziny"}),
    [](const auto& info) { return std::string(info.param.language); });

TEST_F(WebPageTest, FollowsItsEventsAndCatchesUpAfterTheStreamDrops) {
  TFakeApi api(State("en", "-0012.5", "#0000ff", "low", 0));
  TBrowser browser;
  ASSERT_TRUE(browser.Ready()) << browser.Error();
  ASSERT_TRUE(browser.Navigate("http://127.0.0.1:" + std::to_string(api.Port()) + "/?token=" + kTokenQuery));
  QJsonObject page;
  ASSERT_TRUE(WaitForPage(
      browser,
      [](const QJsonObject& p) { return p.value("connection") == "live" && p.value("columns").toInt() == 3; },
      page))
      << Shown(page);

  // A point extends its line by a column; a state event replaces what the page shows.
  api.Send("point", R"({"channel":2,"tMs":1709630200000,"y":-13.0})");
  api.Send("state", State("en", "+0031.0", "#ff0000", "high", 11));
  ASSERT_TRUE(WaitForPage(
      browser,
      [](const QJsonObject& p) {
        return p.value("columns").toInt() == 4 && p.value("value2") == "+0031.0" &&
               p.value("colour2") == "rgb(255, 0, 0)";
      },
      page))
      << Shown(page);
  EXPECT_EQ(page.value("level2").toString(), QStringLiteral("Too high"));
  EXPECT_EQ(page.value("markers").toString(), QStringLiteral("Running"));

  // While the stream is down the state changes; the page reconnects by itself and shows it.
  const int seriesBefore = api.Requests("/api/series");
  api.SetState(State("en", "+0040.0", "#ff0000", "high", 11));
  api.DropStream();
  ASSERT_TRUE(WaitForPage(
      browser,
      [&](const QJsonObject& p) {
        return api.Requests("/events") >= 2 && p.value("connection") == "live" &&
               p.value("value2") == "+0040.0";
      },
      page))
      << Shown(page);
  EXPECT_GT(api.Requests("/api/series"), seriesBefore);

  // After a reset (a log was opened) the page loads the series anew.
  const int seriesAtReset = api.Requests("/api/series");
  api.Send("reset", "{}");
  ASSERT_TRUE(WaitForPage(
      browser,
      [&](const QJsonObject& p) {
        return api.Requests("/api/series") > seriesAtReset && p.value("columns").toInt() == 3;
      },
      page))
      << Shown(page);
  EXPECT_EQ(api.Refused(), 0);
}

}  // namespace
