#include "web/client_gate.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "web/gate_stream.h"
#include "web/request_head.h"

namespace {

thread_local bool tRefusing = false;

// What the gate answers itself: a header it will not read on; the connection ends after it.
std::string Refusal(THeadWait wait, const TWebLimits& limits) {
  std::string status, text;
  switch (wait) {
    case THeadWait::TooLarge:
      status = "431 Request Header Fields Too Large";
      text = "The request's header lines are longer than " + std::to_string(limits.MaxHeaderBytes) +
             " bytes together.\n";
      break;
    case THeadWait::LineTooLong:
      status = "414 URI Too Long";
      text = "The request line is longer than " + std::to_string(limits.MaxHeaderBytes) + " bytes.\n";
      break;
    default:
      status = "408 Request Timeout";
      text = "The request's header did not end within " + std::to_string(limits.HeaderTimeout.count()) +
             " ms.\n";
      break;
  }
  return "HTTP/1.1 " + status +
         "\r\nConnection: close\r\nCache-Control: no-store\r\nContent-Type: text/plain; "
         "charset=utf-8\r\nContent-Length: " +
         std::to_string(text.size()) + "\r\n\r\n" + text;
}

// Ends the connection after a refusal so that the client gets to read it: closing a socket with
// bytes unread resets the connection, and a reset may overtake the answer. What the client sends
// meanwhile is read and dropped, for a bounded time and amount.
void CloseAfter(int sock, const std::string& answer) {
  (void)!send(sock, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  shutdown(sock, SHUT_WR);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
  char dropped[4096];
  for (std::size_t total = 0; total < 256 * 1024;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{sock, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = recv(sock, dropped, sizeof dropped, 0);
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
}

}  // namespace

int TOpenConnections::Add(int socket) {
  std::lock_guard lock(mutex_);
  if (closing_) return -1;
  // A handle of our own: the library closes `socket` when it is done, and its number may then
  // belong to another file at once; ours stays ours until Remove.
  const int handle = dup(socket);
  if (handle >= 0) handles_.insert(handle);
  return handle;
}

void TOpenConnections::Remove(int handle) {
  if (handle < 0) return;
  std::lock_guard lock(mutex_);
  handles_.erase(handle);
  close(handle);
}

void TOpenConnections::ShutdownAll() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  for (int h : handles_) shutdown(h, SHUT_RDWR);
}

int TOpenConnections::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(handles_.size());
}

TClientQueue::~TClientQueue() { shutdown(); }

bool TClientQueue::Refusing() { return tRefusing; }

void TClientQueue::enqueue(std::function<void()> serve) {
  std::unique_lock lock(mutex_);
  if (down_ || busy_ + waiting_.size() >= size_) {
    lock.unlock();
    // Served here, on the accept thread: the gate sees the flag and closes the socket at once.
    tRefusing = true;
    serve();
    tRefusing = false;
    return;
  }
  waiting_.push_back(std::move(serve));
  if (idle_ < waiting_.size() && threads_.size() < size_) threads_.emplace_back([this] { Work(); });
  wake_.notify_one();
}

void TClientQueue::shutdown() {
  {
    std::lock_guard lock(mutex_);
    down_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void TClientQueue::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return down_ || !waiting_.empty(); });
    --idle_;
    if (waiting_.empty()) return;  // down, and nothing left to serve
    std::function<void()> serve = std::move(waiting_.front());
    waiting_.pop_front();
    ++busy_;
    lock.unlock();
    serve();
    lock.lock();
    --busy_;
  }
}

bool TClientGate::process_and_close_socket(socket_t sock) {
  if (TClientQueue::Refusing()) {
    // Told without waiting: when the client's buffer is full it learns from the closed connection.
    static constexpr std::string_view kBusy =
        "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\nRetry-After: "
        "5\r\n\r\n";
    (void)!send(sock, kBusy.data(), kBusy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    close(sock);
    return false;
  }
  // A client that stops reading fills a small buffer soon; the write timeout then drops it.
  setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &limits_.SendBuffer, sizeof limits_.SendBuffer);
  // An answer goes out in two writes (head, body); without this the body of a kept-alive answer
  // waits for the client's delayed acknowledgement, some 40 ms.
  const int noDelay = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  const int handle = open_.Add(sock);
  if (handle < 0) shutdown(sock, SHUT_RDWR);  // the server is stopping
  Serve(sock);
  open_.Remove(handle);
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return true;
}

void TClientGate::Serve(int sock) {
  const THeadBounds bounds{limits_.MaxHeaderBytes, limits_.HeaderTimeout,
                           std::chrono::seconds(std::max(0, limits_.IdleSeconds)), limits_.ReadTimeout};
  std::string pending;  // received and not yet read: the start of the next request
  for (int left = std::max(1, limits_.RequestsPerConnection); left > 0 && router_.Serving(); --left) {
    const THeadWait wait = WaitForHead(sock, pending, bounds);
    if (wait == THeadWait::Gone) return;
    if (wait != THeadWait::Ready) return CloseAfter(sock, Refusal(wait, limits_));
    // Each request is bounded here again: the library's own loop of kept-alive requests would read
    // the next one unbounded.
    TGateStream strm(sock, std::move(pending), limits_.ReadTimeout, limits_.WriteTimeout);
    bool closed = false;
    if (!router_.ServeRequest(strm, left == 1, closed) || closed) return;
    pending = strm.TakeUnread();
  }
}
