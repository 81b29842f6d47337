#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "web/web_limits.h"

class TRouter;

// The connections being served, so that Stop can end each of them at once: a connection waits on
// its socket (keep-alive, a slow request, a full send buffer), and a shut-down socket ends the wait.
class TOpenConnections {
 public:
  int Add(int socket);  // a handle of our own for `socket`, -1 when closing has begun
  void Remove(int handle);
  void ShutdownAll();  // and every one added later
  int Count() const;

 private:
  mutable std::mutex mutex_;  // accept thread, worker threads and Stop
  std::set<int> handles_;
  bool closing_ = false;
};

// At most `size` connections served at once, each on a thread of its own, the threads started as
// needed; one more is refused on the spot. The library hands each accepted connection to enqueue.
class TClientQueue final : public httplib::TaskQueue {
 public:
  explicit TClientQueue(std::size_t size) : size_(size) {}
  ~TClientQueue() override;
  void enqueue(std::function<void()> serve) override;
  void shutdown() override;

  // True on the accept thread while it runs a connection's task that is to be refused.
  static bool Refusing();

 private:
  void Work();

  const std::size_t size_;
  std::mutex mutex_;  // accept thread and workers
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  std::vector<std::thread> threads_;
  std::size_t busy_ = 0, idle_ = 0;
  bool down_ = false;
};

// The listening side: accepts, limits the number of connections and serves each admitted one's
// requests one after the other. It reads each request's header itself, bounded in size and time,
// before `router` (which holds the routes) reads it: the library bounds each header line and each
// read, but neither their number nor the time they take together.
class TClientGate final : public httplib::Server {
 public:
  TClientGate(TRouter& router, TOpenConnections& open, const TWebLimits& limits)
      : router_(router), open_(open), limits_(limits) {}

 private:
  bool process_and_close_socket(socket_t sock) override;
  void Serve(int sock);

  TRouter& router_;
  TOpenConnections& open_;
  const TWebLimits limits_;
};

// The server that holds the routes; it never listens itself, it serves the requests handed to it.
class TRouter final : public httplib::Server {
 public:
  // The library serves a request only while its server counts as listening, and ends streams as
  // soon as it does not.
  void Open() { svr_sock_ = kServing; }
  void Close() { svr_sock_ = INVALID_SOCKET; }
  bool Serving() const { return svr_sock_ != INVALID_SOCKET; }

  // Reads one request from `strm` and answers it; `last` asks to close the connection after it.
  // False, or `closed` set, when the connection is to end.
  bool ServeRequest(httplib::Stream& strm, bool last, bool& closed) {
    return process_request(strm, last, closed, nullptr);
  }

 private:
  static constexpr socket_t kServing = 0x7fffffff;  // never a socket used for anything
};
