#include "web/web_server.h"

#include <netdb.h>
#include <sys/socket.h>

#include <csignal>
#include <cstring>

#include "web/client_gate.h"
#include "web/web_data.h"
#include "web/web_request.h"

namespace {

std::size_t HeaderBytes(const httplib::Headers& headers) {
  std::size_t n = 0;
  for (const auto& [name, value] : headers) n += name.size() + value.size() + 4;
  return n;
}

bool HasBody(const httplib::Request& req) {
  const std::string length = req.get_header_value("Content-Length");
  return req.has_header("Transfer-Encoding") ||
         (!length.empty() && length.find_first_not_of('0') != std::string::npos);
}

void Answer(httplib::Response& res, int status, const std::string& body, const char* type) {
  res.status = status;
  res.set_content(body, type);
}

}  // namespace

TWebServer::TWebServer(TWebData& data, TWebOptions options, TWebLimits limits)
    : data_(data),
      options_(std::move(options)),
      limits_(limits),
      open_(std::make_unique<TOpenConnections>()),
      router_(std::make_unique<TRouter>()),
      gate_(std::make_unique<TClientGate>(*router_, *open_, limits)) {}

TWebServer::~TWebServer() { Stop(); }

int TWebServer::Connections() const { return open_->Count(); }

std::string TWebServer::Start() {
  const std::string where = options_.Address + ":" + std::to_string(options_.Port);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int e = getaddrinfo(options_.Address.c_str(), nullptr, &hints, &found); e != 0)
    return "The web view cannot listen on " + where + ": " + gai_strerror(e);
  freeaddrinfo(found);

  Route();
  for (httplib::Server* s :
       {static_cast<httplib::Server*>(router_.get()), static_cast<httplib::Server*>(gate_.get())}) {
    s->set_read_timeout(limits_.ReadTimeout);
    s->set_write_timeout(limits_.WriteTimeout);
    s->set_payload_max_length(0);
  }
  const std::size_t clients = static_cast<std::size_t>(std::max(1, limits_.MaxClients));
  gate_->new_task_queue = [clients] { return new TClientQueue(clients); };

  int listening = -1;
  gate_->set_socket_options([&listening](socket_t sock) {
    // Not the library's SO_REUSEPORT: a second program on the same port must fail to start, not
    // share the port. SO_REUSEADDR lets a program started again listen while old connections linger.
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = sock;
  });
  errno = 0;
  int port = options_.Port;
  bool bound = false;
  if (port == 0) {
    port = gate_->bind_to_any_port(options_.Address);
    bound = port > 0;
  } else {
    bound = gate_->bind_to_port(options_.Address, port);
  }
  if (!bound) {
    const int e = errno;
    return "The web view cannot listen on " + where + ": " +
           (e ? std::strerror(e) : "the address is not one of this computer's or the port is taken");
  }
  port_ = port;
  // The library listens with a backlog of 5: a burst of connections would wait for the clients' SYN
  // retries, seconds each. The kernel's own bound takes a burst at once; the gate refuses the surplus.
  listen(listening, SOMAXCONN);
  router_->Open();
  listener_ = std::thread([this] {
    // A client gone away must not end the program: a write to it fails instead of raising SIGPIPE.
    // The connections' threads start from this one and keep the mask.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    gate_->listen_after_bind();
    listenerDone_ = true;
  });
  return {};
}

void TWebServer::Stop() {
  if (!listener_.joinable()) return;
  stopping_ = true;
  data_.Stop();  // wakes the streams of /events waiting for the next event
  router_->Close();
  // stop() only ends a server that runs already; the listener is at most starting.
  while (!gate_->is_running() && !listenerDone_) std::this_thread::yield();
  gate_->stop();
  open_->ShutdownAll();
  listener_.join();
}

void TWebServer::Route() {
  router_->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // Every refusal ends its connection: what is left of the refused request (a body, the rest of
        // an endless header) must not be read as the next request, nor waited for. The library closes a
        // connection whose answer's body ends in an error, so the body is handed over as one that does.
        std::string body = res.body.empty() ? std::to_string(res.status) + "\n" : std::move(res.body);
        std::string type = res.get_header_value("Content-Type");
        res.body.clear();
        res.headers.erase("Content-Type");
        res.set_header("Connection", "close");
        res.set_content_provider(body.size(), type.empty() ? "text/plain; charset=utf-8" : type.c_str(),
                                 [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                   sink.write(body.data() + offset, length);
                                   return false;
                                 });
        return httplib::Server::HandlerResponse::Handled;
      }));
  const TWebRequestLimits checks{limits_.MaxHeaderBytes, options_.Token};
  router_->set_pre_routing_handler([this, checks](const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
    const std::string authorization = req.get_header_value("Authorization");
    const TWebRequest request{req.method,   req.target,    HeaderBytes(req.headers),
                              HasBody(req), authorization, &req.params};
    const TWebDecision d = DecideRequest(request, checks);
    switch (d.Route) {
      case TWebRoute::Refused:
        if (d.Status == 405) res.set_header("Allow", "GET, HEAD");
        if (d.Status == 401) res.set_header("WWW-Authenticate", "Bearer");
        Answer(res, d.Status, d.Text, "text/plain; charset=utf-8");
        break;
      case TWebRoute::Page:
        res.set_header("Cache-Control", "no-cache");
        Answer(res, 200, std::string(d.File->Body), ContentTypeOf(d.File->Path).c_str());
        break;
      case TWebRoute::State:
        Answer(res, 200, data_.StateJson(), "application/json");
        break;
      case TWebRoute::Series: {
        const TSeriesQueryRead q = ReadSeriesQuery(req.params);
        if (!q.Error.empty())
          Answer(res, 400, q.Error + "\n", "text/plain; charset=utf-8");
        else
          Answer(res, 200, data_.SeriesJson(q.Query), "application/json");
        break;
      }
      case TWebRoute::Metrics:
        Answer(res, 200, data_.Metrics(), "text/plain; version=0.0.4; charset=utf-8");
        break;
      case TWebRoute::Events:
        res.set_header("Cache-Control", "no-cache");
        if (req.method == "HEAD") {
          Answer(res, 200, "", "text/event-stream");
          break;
        }
        res.status = 200;
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, seen = data_.LastEvent(), first = true](std::size_t, httplib::DataSink& sink) mutable {
              std::string text;
              if (first) {
                text = "event: state\ndata: " + data_.StateJson() + "\n\n";  // the page starts from it
                first = false;
              } else {
                text = data_.EventsAfter(seen, limits_.EventsKeepAlive);
                if (stopping_) return false;
                if (text.empty()) text = ": keep-alive\n\n";
              }
              // False once the client has taken nothing for the write timeout: the stream ends.
              return sink.write(text.data(), text.size());
            });
        break;
    }
    return httplib::Server::HandlerResponse::Handled;
  });
}
