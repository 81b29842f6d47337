#include "support/browser.h"

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <regex>

#include "support/spawn.h"

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kDriver = "/usr/bin/chromedriver";

int MsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

bool TBrowser::Installed() { return ::access(kChromium, X_OK) == 0 && ::access(kDriver, X_OK) == 0; }

TBrowser::TBrowser(TViewport viewport) {
  if (!dir_.isValid()) {
    error_ = "no temporary folder";
    return;
  }
  if (!StartDriver()) return;
  QJsonObject options{{"binary", kChromium}};
  // --no-sandbox: CI runs the tests as root, where Chromium's sandbox refuses to start.
  // --disable-dev-shm-usage: containers often give /dev/shm only a few megabytes.
  QJsonArray args{"--headless=new",
                  "--no-sandbox",
                  "--disable-gpu",
                  "--disable-dev-shm-usage",
                  "--no-first-run",
                  "--hide-scrollbars",
                  QString::fromStdString("--user-data-dir=" + dir_.filePath("profile").toStdString())};
  if (viewport.Phone) {
    options["mobileEmulation"] = QJsonObject{{"deviceMetrics", QJsonObject{{"width", viewport.Width},
                                                                           {"height", viewport.Height},
                                                                           {"pixelRatio", 2.625},
                                                                           {"mobile", true}}}};
  } else {
    args.append(QStringLiteral("--window-size=%1,%2").arg(viewport.Width).arg(viewport.Height));
  }
  options["args"] = args;
  const QJsonObject capabilities{
      {"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"browserName", "chrome"},
                                                               {"goog:chromeOptions", options}}}}}};
  const std::optional<QJsonValue> created = Command("POST", "/session", capabilities);
  if (created) session_ = created->toObject().value("sessionId").toString().toStdString();
  if (created && session_.empty()) error_ = "chromedriver gave no session";
}

TBrowser::~TBrowser() { Quit(); }

bool TBrowser::StartDriver() {
  const std::string log = dir_.filePath("chromedriver.log").toStdString();
  // Port 0: chromedriver takes a free port and says which; its log goes to a file, so its standard
  // output carries only that line and a few before it and never fills the pipe.
  const TChild child = SpawnPiped({kDriver, "--port=0", "--log-path=" + log}, STDOUT_FILENO);
  if (child.Pid < 0) {
    error_ = std::string("cannot start ") + kDriver;
    return false;
  }
  driver_ = child.Pid;
  driverOut_ = child.Pipe;
  const std::regex started(R"(started successfully on port (\d+))");
  std::string output;
  std::smatch port;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::regex_search(output, port, started)) {
    pollfd p{driverOut_, POLLIN, 0};
    char buffer[512];
    ssize_t n = 0;
    if (::poll(&p, 1, MsLeft(deadline)) <= 0 || (n = ::read(driverOut_, buffer, sizeof buffer)) <= 0) {
      error_ = "chromedriver did not start: " + output;
      return false;
    }
    output.append(buffer, size_t(n));
  }
  client_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(port[1].str()));
  client_->set_connection_timeout(std::chrono::seconds(10));
  // Starting Chromium or loading a page on a busy machine can take long; no test waits on this.
  client_->set_read_timeout(std::chrono::seconds(120));
  client_->set_write_timeout(std::chrono::seconds(10));
  return true;
}

std::optional<QJsonValue> TBrowser::Command(const char* method, const std::string& path,
                                            const QJsonObject& body) {
  if (!client_) return std::nullopt;
  const std::string json = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
  httplib::Result r = std::string(method) == "GET"      ? client_->Get(path)
                      : std::string(method) == "DELETE" ? client_->Delete(path)
                                                        : client_->Post(path, json, "application/json");
  if (!r) {
    error_ = std::string(method) + " " + path + ": " + httplib::to_string(r.error());
    return std::nullopt;
  }
  const QJsonValue value =
      QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value("value");
  if (r->status != 200) {
    error_ = std::string(method) + " " + path + ": " + std::to_string(r->status) + " " +
             value.toObject().value("message").toString().toStdString();
    return std::nullopt;
  }
  return value;
}

bool TBrowser::Navigate(const std::string& url) {
  return Ready() && Command("POST", "/session/" + session_ + "/url", {{"url", QString::fromStdString(url)}});
}

std::optional<QJsonValue> TBrowser::Execute(const std::string& body) {
  if (!Ready()) return std::nullopt;
  return Command("POST", "/session/" + session_ + "/execute/sync",
                 {{"script", QString::fromStdString(body)}, {"args", QJsonArray{}}});
}

QByteArray TBrowser::Screenshot() {
  if (!Ready()) return {};
  const std::optional<QJsonValue> png = Command("GET", "/session/" + session_ + "/screenshot");
  return png ? QByteArray::fromBase64(png->toString().toLatin1()) : QByteArray();
}

void TBrowser::Quit() {
  if (Ready()) Command("DELETE", "/session/" + session_);
  session_.clear();
  client_.reset();
  if (driver_ < 0) return;
  ::kill(driver_, SIGTERM);
  // Its end of the pipe closes when it exits: wait for that rather than polling its status.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[512];
  for (pollfd p{driverOut_, POLLIN, 0}; ::poll(&p, 1, MsLeft(deadline)) > 0;)
    if (::read(driverOut_, buffer, sizeof buffer) <= 0) break;
  if (MsLeft(deadline) == 0) ::kill(driver_, SIGKILL);
  ::close(driverOut_);
  int status = 0;
  ::waitpid(driver_, &status, 0);
  driver_ = -1;
  driverOut_ = -1;
}
