#pragma once

// A headless Chromium driven through chromedriver's WebDriver HTTP protocol, for the tests of the
// web view: chromedriver runs as a child of the test on a free loopback port and is ended with it.

#include <sys/types.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Client;
}

// The page's viewport in CSS pixels; a phone's also reports itself as a mobile device with a dense
// screen, so the page lays itself out as on a phone.
struct TViewport {
  int Width = 1280;
  int Height = 900;
  bool Phone = false;
};

class TBrowser {
 public:
  // Whether chromium and chromedriver are installed where Debian puts them.
  static bool Installed();

  // Starts chromedriver and opens a session of a headless Chromium with its own temporary profile.
  explicit TBrowser(TViewport viewport = {});
  ~TBrowser();  // Quit
  TBrowser(const TBrowser&) = delete;
  TBrowser& operator=(const TBrowser&) = delete;

  bool Ready() const { return !session_.empty(); }
  // Why the last step failed, with what chromedriver said.
  const std::string& Error() const { return error_; }

  bool Navigate(const std::string& url);
  // Runs `body` as a function's body in the page ("return ...") and gives what it returned; none
  // when the script threw or the browser did not answer.
  std::optional<QJsonValue> Execute(const std::string& body);
  // The viewport as a PNG image; empty on failure.
  QByteArray Screenshot();
  // Ends the session (which ends Chromium) and then chromedriver.
  void Quit();

 private:
  std::optional<QJsonValue> Command(const char* method, const std::string& path,
                                    const QJsonObject& body = {});
  bool StartDriver();

  QTemporaryDir dir_;  // the profile and chromedriver's log
  pid_t driver_ = -1;
  int driverOut_ = -1;  // read end of chromedriver's standard output
  std::unique_ptr<httplib::Client> client_;
  std::string session_;
  std::string error_;
};
