/*
 * Starts a TWebServer on a loopback port the system picks and talks to it over a TWebData, using
 * httplib for well-formed requests and TRawHttp for raw bytes. The tests cover routes and content
 * types, GET and HEAD only, paths that name nothing, the token on every route, series query
 * checks, header and body limits, kept-alive connections and the /events stream. They also cover
 * clients that never read, idle or stalled connections, Stop, and the error text when listening
 * fails. WaitFor polls server_->Connections() because connections close on the server's threads
 * after the client has its answer. ThreadCount bounds the threads the server may start under
 * floods.
 */
#include "web/web_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "raw_http.h"
#include "web/page_files.h"
#include "web/request_head.h"
#include "web/web_data.h"
#include "web/web_request.h"

namespace {

// The fields are Enabled, Address, Port and Token. Port 0 lets the system choose, and tests read
// the real port back with Port().
TWebOptions Loopback(std::string token = {}) { return {true, "127.0.0.1", 0, std::move(token)}; }

// Reads the Threads line of /proc/self/status. stoi skips the spaces after the label. Returns -1
// if the line is missing.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// Waits for `done`, checking it every few milliseconds; false after `limitMs`, which only a fault reaches.
bool WaitFor(const std::function<bool()>& done, int limitMs = 30000) {
  // Uses a steady clock, so changes to the wall clock do not cut the wait short or stretch it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::string Get(const std::string& target, const std::string& extra = {}) {
  // Connection: close makes the server end the connection after answering, which is what ReadToEnd
  // waits for. extra must be whole header lines, each ending in CR LF.
  return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + extra + "\r\n";
}

// The status of each answer in `received`, in order.
std::vector<int> Statuses(const std::string& received) {
  // Each status is the three digits after "HTTP/1.1 ". The same text inside a body would also be
  // counted.
  std::vector<int> statuses;
  for (std::size_t at = received.find("HTTP/1.1 "); at != std::string::npos;
       at = received.find("HTTP/1.1 ", at + 1))
    statuses.push_back(std::stoi(received.substr(at + 9, 3)));
  return statuses;
}

// Reads one answer on a kept-alive connection: its header and the body its length announces.
bool ReadAnswer(TRawHttp& c, bool head) {
  // Received holds everything since the last Forget, so callers Forget before each request.
  if (!c.ReadUntil("\r\n\r\n")) return false;
  const std::string& r = c.Received();
  // body is the index of the first body byte. A Content-Length found only after that point belongs
  // to the body, not the header, and is ignored.
  const std::size_t body = r.find("\r\n\r\n") + 4, length = r.find("Content-Length: ");
  if (head || length == std::string::npos || length > body) return true;
  // With the header ending at index 100 and Content-Length 20, this waits for 120 bytes in all.
  // stoul stops at the CR after the digits.
  return c.ReadAtLeast(body + std::stoul(r.substr(length + 16)));
}

class WebServerTest : public ::testing::Test {
 protected:
  void StartServer(TWebOptions options = Loopback(), TWebLimits limits = {}) {
    server_ = std::make_unique<TWebServer>(data_, std::move(options), limits);
    ASSERT_EQ(server_->Start(), "");
    ASSERT_GT(server_->Port(), 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
  }
  // Uses a connection of its own. The request must ask to close, or ReadToEnd waits its full 30 s.
  int Status(const std::string& request) {
    TRawHttp c(server_->Port());
    c.Send(request);
    c.ReadToEnd();
    return c.Status();
  }

  // server_ is built from data_, and data_ is declared first, so it is destroyed after the server.
  TWebData data_;
  std::unique_ptr<TWebServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(WebServerTest, ServesEachRouteWithItsType) {
  StartServer();
  struct TCase {
    std::string Path, Type;
  };
  const TCase cases[] = {
      {"/", "text/html; charset=utf-8"},
      {"/index.html", "text/html; charset=utf-8"},
      {"/api/state", "application/json"},
      {"/api/series", "application/json"},
      {"/api/series?from=0&to=1000&width=10", "application/json"},
      {"/metrics", "text/plain; version=0.0.4; charset=utf-8"},
  };
  // "/" and "/index.html" must give the same page.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    const httplib::Result r = client_->Get(c.Path.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), c.Type);
  }
  const httplib::Result page = client_->Get("/");
  const httplib::Result index = client_->Get("/index.html");
  ASSERT_TRUE(page && index);
  EXPECT_EQ(page->body, index->body);
  EXPECT_NE(page->body.find("<html"), std::string::npos);
}

TEST_F(WebServerTest, EveryPageFileIsServedAsBuilt) {
  StartServer();
  ASSERT_FALSE(PageFiles().empty());
  // Each built page file is served under its path with exactly its bytes.
  for (const TPageFile& f : PageFiles()) {
    SCOPED_TRACE(std::string(f.Path));
    const httplib::Result r = client_->Get(std::string(f.Path).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, f.Body);
  }
}

// A phone on a weak network loads the whole view at once: the page and every file it uses.
TEST(PageFilesTest, ThePageAndItsFilesWeighLessThan100KB) {
  std::size_t bytes = 0;
  for (const TPageFile& f : PageFiles()) bytes += f.Body.size();
  EXPECT_GT(bytes, 0u);
  EXPECT_LT(bytes, 100u * 1000u);
}

TEST_F(WebServerTest, HeadAnswersWithoutBody) {
  StartServer();
  const httplib::Result get = client_->Get("/");
  // Sent raw, with a Content-Length that must equal the size of the GET body even though no body
  // follows.
  const std::string head =
      RawExchange(server_->Port(), "HEAD / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(get);
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
  EXPECT_NE(head.find("Content-Length: " + std::to_string(get->body.size()) + "\r\n"), std::string::npos)
      << head;
  EXPECT_EQ(head.substr(head.find("\r\n\r\n") + 4), "");  // no body follows the header
  // /events answers HEAD at once instead of streaming.
  const std::string events =
      RawExchange(server_->Port(), "HEAD /events HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(events.rfind("HTTP/1.1 200", 0), 0u) << events;
  EXPECT_NE(events.find("Content-Type: text/event-stream"), std::string::npos) << events;
}

TEST_F(WebServerTest, OnlyGetAndHeadAreServed) {
  StartServer();
  // /nothing also gets 405 rather than 404, so the method is checked before the route.
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE"})
    for (const char* path : {"/", "/api/state", "/events", "/nothing"}) {
      SCOPED_TRACE(std::string(method) + " " + path);
      TRawHttp c(server_->Port());
      c.Send(std::string(method) + " " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
      ASSERT_TRUE(c.ReadToEnd());
      EXPECT_EQ(c.Status(), 405);
      EXPECT_NE(c.Received().find("Allow: GET, HEAD\r\n"), std::string::npos) << c.Received();
    }
}

TEST_F(WebServerTest, UnknownEncodedAndRelativePathsNameNothing) {
  StartServer();
  // Paths are matched exactly: case, trailing slashes, dot segments and percent-encoding all give
  // 404.
  for (const char* path :
       {"/nothing", "/api", "/api/state/", "/API/STATE", "/index.html/", "//", "/../etc/passwd",
        "/api/../metrics", "/..", "/%2e%2e/etc/passwd", "/index%2Ehtml", "/api%2Fstate", "/%6detrics",
        "/events%00", "/app.js.map", "/etc/passwd", "/CMakeLists.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Status(Get(path)), 404);
  }
}

TEST_F(WebServerTest, TokenIsAskedForOnEveryRoute) {
  StartServer(Loopback("s3cret-Token"));
  struct TCase {
    std::string Target, Header;
    int Status;
  };
  // The scheme must be "Bearer" in that case, and the token must match exactly. A query gives it
  // as one decoded token value, never twice. /nothing without a token gets 401, but with it 404,
  // so the token is checked before the route.
  const TCase cases[] = {
      {"/", "", 401},
      {"/api/state", "", 401},
      {"/api/series", "", 401},
      {"/events", "", 401},
      {"/metrics", "", 401},
      {"/nothing", "", 401},
      {"/metrics", "Authorization: Bearer s3cret-Tok\r\n", 401},
      {"/metrics", "Authorization: Bearer s3cret-Token2\r\n", 401},
      {"/metrics", "Authorization: Bearer S3CRET-TOKEN\r\n", 401},
      {"/metrics", "Authorization: bearer s3cret-Token\r\n", 401},
      {"/metrics", "Authorization: Basic s3cret-Token\r\n", 401},
      {"/metrics", "Authorization: s3cret-Token\r\n", 401},
      {"/metrics", "Authorization: Bearer \r\n", 401},
      {"/metrics?token=", "", 401},
      {"/metrics?token=s3cret", "", 401},
      {"/metrics?token=s3cret-Token&token=other", "", 401},
      {"/metrics?tok=s3cret-Token", "", 401},
      {"/metrics", "Authorization: Bearer s3cret-Token\r\n", 200},
      {"/metrics?token=s3cret-Token", "", 200},
      {"/metrics?token=s3cret%2DToken", "", 200},  // a query value is decoded
      {"/?token=s3cret-Token", "", 200},
      {"/api/series?width=5&token=s3cret-Token", "", 200},
      {"/nothing?token=s3cret-Token", "", 404},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target + " " + c.Header);
    TRawHttp r(server_->Port());
    r.Send(Get(c.Target, c.Header));
    ASSERT_TRUE(r.ReadToEnd());
    EXPECT_EQ(r.Status(), c.Status);
    if (c.Status == 401) {
      EXPECT_NE(r.Received().find("WWW-Authenticate: Bearer\r\n"), std::string::npos);
    }
    // The token appears nowhere in the answer, not even on a 401.
    EXPECT_EQ(r.Received().find("s3cret-Token"), std::string::npos);  // never echoed
  }
}

TEST(SameSecret, ComparesWholeTexts) {
  EXPECT_TRUE(SameSecret("abc", "abc"));
  for (const char* other : {"", "ab", "abcd", "abd", "ABC", "bc", "abc "})
    EXPECT_FALSE(SameSecret("abc", other)) << other;
  // Two empty texts do not match.
  EXPECT_FALSE(SameSecret("", ""));  // no secret never matches
}

TEST_F(WebServerTest, MalformedSeriesQueriesAreRefused) {
  StartServer();
  // Adjacent literals join, so one case is "to=%201".
  for (const char* query : {"from=abc", "from=", "from=1.5", "from=+5", "from=0x10", "from=5&to=4", "to=1e3",
                            "to=%20"
                            "1",
                            "from=99999999999999999999", "width=0", "width=4001", "width=-1", "width=abc",
                            "width=", "width=10&width=20", "from=1&from=2", "width=2%00"}) {
    SCOPED_TRACE(query);
    TRawHttp c(server_->Port());
    c.Send(Get(std::string("/api/series?") + query));
    ASSERT_TRUE(c.ReadToEnd());
    EXPECT_EQ(c.Status(), 400);
    EXPECT_NE(c.Received().find("Content-Type: text/plain"), std::string::npos);
  }
  // Accepted: no query, width from 1 to 4000, a negative from, and from equal to to.
  for (const char* query : {"", "width=1", "width=4000", "from=-5&to=10", "from=7&to=7", "from=1765620000000",
                            "to=1765620000000&width=300"}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(Status(Get(std::string("/api/series?") + query)), 200);
  }
}

TEST(ReadSeriesQuery, TakesTheValuesGiven) {
  const TSeriesQueryRead all = ReadSeriesQuery({{"from", "-20"}, {"to", "1765620000000"}, {"width", "300"}});
  EXPECT_EQ(all.Error, "");
  EXPECT_EQ(all.Query.FromMs, -20);
  EXPECT_EQ(all.Query.ToMs, 1765620000000);
  EXPECT_EQ(all.Query.Width, 300);
  // Unknown keys are ignored. Without a width the query has 1000 columns, and without from or to
  // they stay empty.
  const TSeriesQueryRead none = ReadSeriesQuery({{"_", "123"}});
  EXPECT_EQ(none.Error, "");
  EXPECT_FALSE(none.Query.FromMs);
  EXPECT_FALSE(none.Query.ToMs);
  EXPECT_EQ(none.Query.Width, 1000);
}

// A server that read on, or waited for the next request, would reach these only after an hour.
TWebLimits Patient() {
  TWebLimits limits;
  limits.IdleSeconds = 3600;
  limits.ReadTimeout = std::chrono::hours(1);
  return limits;
}

TEST_F(WebServerTest, HugeHeadersAreRefusedAndTheConnectionEnds) {
  StartServer(Loopback(), Patient());
  struct TCase {
    std::string Name, Target, Headers;
    int Status;
  };
  std::string many;
  // 40 lines of about 1014 bytes, roughly 40 KB of header in all.
  for (int i = 0; i < 40; ++i)
    many += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
  const TCase cases[] = {
      {"one line of 100 KB", "/api/state", "X-Big: " + std::string(100000, 'b') + "\r\n", 431},
      {"40 lines of 1 KB", "/api/state", many, 431},
      {"a path of 100 KB", std::string(1, '/').append(100000, 'p'), "", 414},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawHttp r(server_->Port());
    // No "Connection: close": the server ends the connection itself.
    r.Send("GET " + c.Target + " HTTP/1.1\r\nHost: x\r\n" + c.Headers + "\r\n");
    ASSERT_TRUE(r.ReadToEnd());
    EXPECT_EQ(r.Status(), c.Status) << r.Received().substr(0, 200);
  }
  // After the refusals the server still answers.
  EXPECT_EQ(Status(Get("/api/state")), 200);
}

TEST(HeadEnd, IsWhereTheLibraryStopsReading) {
  struct TCase {
    std::string Bytes;
    std::size_t End;
  };
  // HeadEnd is the index just past the empty line, or 0 when there is none. "GET / HTTP/1.1\r\n"
  // is 16 bytes, plus CR LF gives 18. In the second case 16 + 9 + 2 gives 27, and the following
  // request is not counted.
  const TCase cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", 18},
      {"GET / HTTP/1.1\r\nHost: x\r\n\r\nGET /next", 27},
      {"GET / HTTP/1.1\nHost: x\n\r\n", 25},  // lines ended by a line feed alone
      {"GET / HTTP/1.1\r\nHost: x\n\n", 0},   // an empty line must end in CR LF
      {"GET / HTTP/1.1\r\nHost: x\r\n\r", 0},
      {"GET / HTTP/1.1\r\nHost: x\r\n", 0},
      {"", 0},
  };
  // HeadEnd is 0 also for empty input.
  for (const TCase& c : cases) EXPECT_EQ(HeadEnd(c.Bytes), c.End) << c.Bytes;
}

TEST_F(WebServerTest, EndlessHeaderLinesAreRefusedAndReadNoFurther) {
  StartServer(Loopback(), Patient());
  const int threadsBefore = ThreadCount();
  // Four clients each offer 64 MiB of header lines.
  constexpr int kClients = 4;
  constexpr std::size_t kOffered = 64u << 20;  // a server reading on would take all of it
  std::vector<std::future<std::pair<std::size_t, std::string>>> clients;
  for (int i = 0; i < kClients; ++i)
    clients.push_back(std::async(std::launch::async, [port = server_->Port()] {
      TRawHttp c(port);
      const std::string line = "X-More: " + std::string(1000, 'm') + "\r\n";
      std::size_t sent = 0;
      c.Send("GET /api/state HTTP/1.1\r\nHost: x\r\n");
      while (sent < kOffered && c.Send(line)) sent += line.size();
      c.ReadToEnd();
      return std::make_pair(sent, c.Received());
    }));
  for (auto& client : clients) {
    const auto [sent, received] = client.get();
    // Taken: 16 KB, what the socket buffers hold and what the server drops while it closes.
    EXPECT_LT(sent, kOffered / 4);
    EXPECT_EQ(Statuses(received), std::vector<int>{431}) << received.substr(0, 200);
  }
  // At most one thread more per client.
  EXPECT_LE(ThreadCount(), threadsBefore + kClients);
  ASSERT_TRUE(WaitFor([&] { return server_->Connections() == 0; }));
  EXPECT_EQ(Status(Get("/api/state")), 200);
}

TEST_F(WebServerTest, TricklingHeaderIsDroppedAtItsDeadline) {
  TWebLimits limits = Patient();  // neither idleness nor a pause between two bytes ends it
  // Only this 300 ms deadline for the whole header can end the request.
  limits.HeaderTimeout = std::chrono::milliseconds(300);
  StartServer(Loopback(), limits);
  const std::string whole = "GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string begun = "GET /api/state HTTP/1.1\r\nHost: x\r\nX-Slow: ";
  struct TCase {
    std::string Name, First;
    std::vector<int> Statuses;
  };
  // In the second case a whole request is answered first. The deadline then starts again for the
  // request that follows on the same connection.
  const TCase cases[] = {
      {"the first request", begun, {408}},
      {"a request kept alive after another", whole + begun, {200, 408}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawHttp r(server_->Port());
    ASSERT_TRUE(r.Send(c.First));
    // One more byte whenever the server has been silent for a while: it takes ages to reach 16 KB.
    for (int bytes = 0; !r.ReadToEnd(20); ++bytes) {
      ASSERT_LT(bytes, 4000) << "the server waits on";
      r.Send("s");
    }
    EXPECT_EQ(Statuses(r.Received()), c.Statuses) << r.Received();
    EXPECT_NE(r.Received().find("Connection: close\r\n"), std::string::npos);
  }
  ASSERT_TRUE(WaitFor([&] { return server_->Connections() == 0; }));
}

TEST_F(WebServerTest, KeptAliveConnectionServesRequestAfterRequest) {
  StartServer();
  const std::string state = "GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string head = "HEAD / HTTP/1.1\r\nHost: x\r\n\r\n";
  TRawHttp c(server_->Port());
  // Each sent when the one before is answered; HEAD's answer announces a body it does not carry.
  for (const std::string& request :
       {state, head, state, std::string("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n")}) {
    SCOPED_TRACE(request);
    // Forget first, so Status and the search for Connection: close look at this answer alone.
    c.Forget();
    ASSERT_TRUE(c.Send(request));
    ASSERT_TRUE(ReadAnswer(c, request == head));
    EXPECT_EQ(c.Status(), 200);
    EXPECT_EQ(c.Received().find("Connection: close"), std::string::npos);
    // One connection throughout shows each request reused it.
    EXPECT_EQ(server_->Connections(), 1);
  }
  // Sent at once, answered in order; the last one asks to close.
  c.Forget();
  // Only the last request asks to close, so ReadToEnd ends after the third answer.
  ASSERT_TRUE(c.Send(state + head + Get("/metrics")));
  ASSERT_TRUE(c.ReadToEnd());
  EXPECT_EQ(Statuses(c.Received()), (std::vector<int>{200, 200, 200})) << c.Received();
  // A stream follows another request on its connection.
  TRawHttp s(server_->Port());
  ASSERT_TRUE(s.Send(state));
  ASSERT_TRUE(ReadAnswer(s, false));
  s.Forget();
  ASSERT_TRUE(s.Send(Get("/events")));
  ASSERT_TRUE(s.ReadUntil("event: state\ndata: "));
  EXPECT_EQ(s.Status(), 200);
}

TEST_F(WebServerTest, BodiesAreRefusedUnreadAndTheConnectionEnds) {
  StartServer(Loopback(), Patient());
  struct TCase {
    std::string Name, Head;
    int Status;
  };
  // The POST gets 405 before its body is read. A GET with a body gets 413, whether the body is
  // announced by length or chunked.
  const TCase cases[] = {
      {"POST of 1 GB announced", "POST /api/state HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n",
       405},
      {"GET with a body", "GET /api/state HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", 413},
      {"GET with a chunked body", "GET /metrics HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
       413},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawHttp r(server_->Port());
    r.Send(c.Head);
    // The patient limits mean only the server's own close makes ReadToEnd return in time.
    r.Send(std::string(60000, 'z'));  // part of the body; the server needs none of it to answer
    ASSERT_TRUE(r.ReadToEnd()) << "the connection stays open";
    EXPECT_EQ(r.Status(), c.Status);
    EXPECT_NE(r.Received().find("Connection: close\r\n"), std::string::npos) << r.Received();
  }
  // An empty body is no body.
  EXPECT_EQ(Status("GET /api/state HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"),
            200);
}

TEST_F(WebServerTest, ThousandConnectionsAtOnceAreBoundedAndServiceGoesOn) {
  TWebLimits limits;
  // 16 admitted at most. Each of the 1000 connections gets a 4096-byte receive buffer.
  limits.MaxClients = 16;
  limits.IdleSeconds = 600;  // the admitted ones stay until the test closes them
  StartServer(Loopback(), limits);
  const int threadsBefore = ThreadCount();
  constexpr int kConnections = 1000;
  std::vector<std::unique_ptr<TRawHttp>> flood;
  for (int i = 0; i < kConnections; ++i) {
    flood.push_back(std::make_unique<TRawHttp>(server_->Port(), 4096));
    ASSERT_TRUE(flood.back()->Connected()) << i;
  }
  // Beyond the limit each one is told 503 and closed at once; the admitted ones wait for a request.
  int refused = 0;
  ASSERT_TRUE(WaitFor([&] {
    for (auto& c : flood)
      if (c->Connected() && c->ReadToEnd(0)) {
        if (c->Status() == 503 || c->Received().empty()) ++refused;
        c->Close();
      }
    // Polls until all 984 connections beyond the 16 are refused.
    return refused >= kConnections - limits.MaxClients;
  }));
  EXPECT_EQ(refused, kConnections - limits.MaxClients);
  EXPECT_EQ(server_->Connections(), limits.MaxClients);
  EXPECT_LE(ThreadCount(), threadsBefore + limits.MaxClients);
  // Closing the admitted connections frees their slots.
  flood.clear();
  ASSERT_TRUE(WaitFor([&] { return server_->Connections() == 0; }));
  EXPECT_EQ(Status(Get("/api/state")), 200);
  EXPECT_LE(ThreadCount(), threadsBefore + limits.MaxClients);
}

TEST_F(WebServerTest, EventsStartWithTheStateAndKeepAlive) {
  TWebLimits limits;
  // A keep-alive comment every 20 ms, so one arrives soon after the state.
  limits.EventsKeepAlive = std::chrono::milliseconds(20);
  StartServer(Loopback(), limits);
  TRawHttp c(server_->Port());
  c.Send(Get("/events"));
  ASSERT_TRUE(c.ReadUntil(": keep-alive\n\n"));
  const std::string& r = c.Received();
  EXPECT_EQ(r.rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_NE(r.find("Content-Type: text/event-stream\r\n"), std::string::npos);
  EXPECT_NE(r.find("Transfer-Encoding: chunked\r\n"), std::string::npos);
  // The first event carries the current state, as StateJson gives it.
  EXPECT_NE(r.find("event: state\ndata: " + data_.StateJson() + "\n\n"), std::string::npos) << r;
}

TEST_F(WebServerTest, EventsFollowTheRun) {
  StartServer();
  TRawHttp c(server_->Port());
  c.Send(Get("/events"));
  ASSERT_TRUE(c.ReadUntil("event: state"));
  c.Forget();
  // One point with stride sizeof x, fed while the stream is open.
  const double x = 45356.25, y = 123.4;  // a live point of line 2
  data_.Points(2, &x, &y, sizeof x, 1);
  ASSERT_TRUE(c.ReadUntil("event: point\ndata: {\"channel\":2,"));
  ASSERT_TRUE(c.ReadUntil("\n\n"));
  // Clearing the lines sends a reset to the stream.
  data_.LinesCleared();
  ASSERT_TRUE(c.ReadUntil("event: reset\n"));
}

TEST_F(WebServerTest, ClientThatNeverReadsIsDroppedOthersAreServed) {
  TWebLimits limits;
  limits.EventsKeepAlive = std::chrono::milliseconds(0);  // a comment after another: the buffers fill soon
  // A send buffer of 4096 and the stalled client's receive buffer of 4096 fill soon. The 300 ms
  // write timeout then ends its stream.
  limits.WriteTimeout = std::chrono::milliseconds(300);
  limits.SendBuffer = 4096;
  StartServer(Loopback(), limits);
  TRawHttp stalled(server_->Port(), 4096);
  stalled.Send(Get("/events"));
  // Waits until the stalled stream is admitted before the others start.
  ASSERT_TRUE(WaitFor([&] { return server_->Connections() == 1; }));
  // While it stalls, another stream runs and the other routes answer.
  TRawHttp reader(server_->Port());
  reader.Send(Get("/events"));
  ASSERT_TRUE(reader.ReadUntil(": keep-alive\n\n"));
  reader.Forget();
  // A second keep-alive shows the stream goes on while the other one stalls.
  ASSERT_TRUE(reader.ReadUntil(": keep-alive\n\n"));
  EXPECT_EQ(Status(Get("/api/state")), 200);
  reader.Close();
  // The stalled one ends: its stream stops and its connection closes although it never read.
  ASSERT_TRUE(WaitFor([&] { return server_->Connections() == 0; }));
  EXPECT_TRUE(stalled.ReadToEnd());
  EXPECT_EQ(Status(Get("/metrics")), 200);
}

TEST_F(WebServerTest, IdleAndStalledRequestsAreClosed) {
  TWebLimits limits;
  // The silent client and the kept one are closed after 1 s idle. The half-sent header is closed
  // after 200 ms without bytes.
  limits.IdleSeconds = 1;
  limits.ReadTimeout = std::chrono::milliseconds(200);
  StartServer(Loopback(), limits);
  TRawHttp silent(server_->Port());   // connects and says nothing
  TRawHttp halfway(server_->Port());  // stops in the middle of its header
  halfway.Send("GET /api/state HTTP/1.1\r\nHost: x\r\nX-Wait");
  TRawHttp kept(server_->Port());  // one answer, then nothing more
  kept.Send("GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(silent.ReadToEnd());
  EXPECT_TRUE(halfway.ReadToEnd());
  EXPECT_TRUE(kept.ReadToEnd());
  EXPECT_EQ(kept.Status(), 200);
  ASSERT_TRUE(WaitFor([&] { return server_->Connections() == 0; }));
}

TEST_F(WebServerTest, StopEndsStreamsAndIdleConnectionsAtOnce) {
  TWebLimits limits;
  // Each limit is an hour or more, so only Stop can end these connections within the test.
  limits.IdleSeconds = 600;
  limits.ReadTimeout = std::chrono::hours(1);
  limits.EventsKeepAlive = std::chrono::hours(1);
  StartServer(Loopback(), limits);
  TRawHttp stream(server_->Port());
  stream.Send(Get("/events"));
  ASSERT_TRUE(stream.ReadUntil("event: state"));
  TRawHttp idle(server_->Port());
  TRawHttp halfRequest(server_->Port());
  halfRequest.Send("GET /api/state HTTP/1.1\r\nHost: x\r\n");
  // The stream, the idle connection and the half request.
  ASSERT_TRUE(WaitFor([&] { return server_->Connections() == 3; }));
  auto stopped = std::async(std::launch::async, [&] { server_->Stop(); });
  // An hour of waiting is what a server that does not end its connections would take.
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(stream.ReadToEnd());
  EXPECT_TRUE(idle.ReadToEnd());
  EXPECT_TRUE(halfRequest.ReadToEnd());
  EXPECT_EQ(server_->Connections(), 0);
  // After Stop the listener is gone, so a new connection fails.
  TRawHttp after(server_->Port());
  EXPECT_FALSE(after.Connected());
}

// Errors read "The web view cannot listen on address:port: reason". An unresolvable name is
// checked only up to the reason, whose text varies.
TEST(WebServerStart, TellsWhyItCannotListen) {
  TWebData data;
  TWebServer first(data, Loopback());
  ASSERT_EQ(first.Start(), "");
  TWebServer taken(data, {true, "127.0.0.1", first.Port(), ""});
  EXPECT_EQ(taken.Start(), "The web view cannot listen on 127.0.0.1:" + std::to_string(first.Port()) +
                               ": Address already in use");
  TWebServer unknown(data, {true, "no-such-host.invalid", 8080, "t"});
  const std::string error = unknown.Start();
  EXPECT_EQ(error.rfind("The web view cannot listen on no-such-host.invalid:8080: ", 0), 0u) << error;
  TWebServer foreign(data, {true, "192.0.2.1", 0, "t"});  // an address of no computer here
  EXPECT_EQ(foreign.Start(), "The web view cannot listen on 192.0.2.1:0: Cannot assign requested address");
}

}  // namespace
