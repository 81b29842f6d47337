// The program measuring against the simulator with its web view on: clients that misbehave are
// refused or dropped while the rows go on being written, and the view shows the run.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "measuring_fixture.h"
#include "web/raw_http.h"  // tests/web
#include "web/web_server.h"

namespace {

using WebViewTest = MeasuringTest;

struct TAbuseSeen {
  std::vector<int> Statuses;  // of the bad requests, in the order sent
  int Refused = 0;            // of the flood: told 503 or closed at once
  bool StalledStarted = false;
};

std::string Request(const std::string& head) { return head + "Host: x\r\n\r\n"; }

// On a thread of its own, as other computers would: a stream that is never read, a burst of a
// thousand connections, bad requests of every kind; then all of it goes away.
TAbuseSeen Abuse(int port) {
  TAbuseSeen seen;
  TRawHttp stalled(port, 4096);
  stalled.Send(Request("GET /events HTTP/1.1\r\n"));
  seen.StalledStarted = stalled.Connected();
  std::vector<std::unique_ptr<TRawHttp>> flood;
  for (int i = 0; i < 1000; ++i) flood.push_back(std::make_unique<TRawHttp>(port, 4096));
  // Beyond the server's 128 clients, the stalled stream one of them, each one is refused at once;
  // the test waits for all of those.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (seen.Refused < 1000 - 127 && std::chrono::steady_clock::now() < until) {
    for (auto& c : flood)
      if (c->Connected() && c->ReadToEnd(0)) {
        ++seen.Refused;
        c->Close();
      }
  }
  flood.clear();
  for (const std::string& bad : {
           Request("POST /api/state HTTP/1.1\r\nContent-Length: 1000000\r\n"),
           Request("DELETE / HTTP/1.1\r\n"),
           Request("GET /../../etc/passwd HTTP/1.1\r\n"),
           Request("GET /%2e%2e/config.nexo HTTP/1.1\r\n"),
           Request("GET /api/series?width=0 HTTP/1.1\r\n"),
           Request("GET /api/series?from=yesterday HTTP/1.1\r\n"),
           Request("GET /api/state HTTP/1.1\r\nX-Big: " + std::string(100000, 'b') + "\r\n"),
       }) {
    TRawHttp c(port);
    c.Send(bad);
    c.ReadToEnd();
    seen.Statuses.push_back(c.Status());
  }
  return seen;
}

TEST_F(WebViewTest, MeasuringGoesOnWhileClientsMisbehave) {
  program_.Web = {true, "127.0.0.1", 0, ""};
  StartWith({"--channel", "1=const:21.4"}, Channels(1));
  ASSERT_TRUE(program_.WebServer);
  const int port = program_.WebServer->Port();
  ASSERT_TRUE(Connect());
  Press();
  ASSERT_TRUE(WaitForRows(2));

  std::atomic<bool> done = false;
  TAbuseSeen seen;
  std::thread abuse([&] {
    seen = Abuse(port);
    done = true;
  });
  // The window's thread runs on meanwhile: the listener feeds the view from it.
  const bool ended = WaitUntil([&] { return done.load(); }, 120000);
  abuse.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(seen.StalledStarted);
  EXPECT_EQ(seen.Refused, 1000 - 127);
  EXPECT_EQ(seen.Statuses, (std::vector<int>{405, 405, 404, 404, 400, 400, 431}));

  // Measuring went on, and goes on.
  const int rows = static_cast<int>(Rows().size());
  ASSERT_TRUE(WaitForRows(rows + 2));
  // The next ordinary request is answered, with the run as the window shows it.
  ASSERT_TRUE(WaitUntil([&] { return program_.WebServer->Connections() == 0; }));
  httplib::Client client("127.0.0.1", port);
  const httplib::Result state = client.Get("/api/state");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 200);
  EXPECT_NE(state->body.find("\"phase\":\"measuring\""), std::string::npos) << state->body;
  EXPECT_NE(state->body.find("21.4"), std::string::npos) << state->body;
  const httplib::Result metrics = client.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_NE(metrics->body.find("thermolog_temperature_celsius{channel=\"1\""), std::string::npos)
      << metrics->body;
}

}  // namespace
