#include "web/client_gate.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

namespace {

thread_local bool tRefusing = false;

// The library serves an accepted socket in Server::process_and_close_socket, a private virtual; the
// gate overrides it to see the socket before a byte is read, and the router must run the library's
// own. Naming a private member in an explicit instantiation is allowed, and gives its address here.
using TServeSocket = bool (httplib::Server::*)(socket_t);
TServeSocket ServeSocket();
template <TServeSocket Member>
struct TServeSocketAccess {
  friend TServeSocket ServeSocket() { return Member; }
};
template struct TServeSocketAccess<&httplib::Server::process_and_close_socket>;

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
  setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &sendBuffer_, sizeof sendBuffer_);
  const int handle = open_.Add(sock);
  if (handle < 0) shutdown(sock, SHUT_RDWR);  // the server is stopping
  const bool served = (router_.*ServeSocket())(sock);
  open_.Remove(handle);
  return served;
}
