#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "web/web_limits.h"
#include "web/web_options.h"

class TWebData;
class TClientGate;
class TRouter;
class TOpenConnections;

// The live view's HTTP server: the page, /api/state, /api/series, /events and /metrics from `data`.
// It runs on threads of its own and reads `data` only; `data` outlives it.
class TWebServer {
 public:
  TWebServer(TWebData& data, TWebOptions options, TWebLimits limits = {});
  ~TWebServer();

  // Listens and serves; the reason when it cannot, empty otherwise.
  std::string Start();
  // The port it listens on (the one picked when the options asked for any).
  int Port() const { return port_; }
  // Ends every connection and thread; waits for them, which takes no longer than a context switch.
  void Stop();
  // The connections being served right now.
  int Connections() const;

 private:
  void Route();

  TWebData& data_;
  const TWebOptions options_;
  const TWebLimits limits_;
  std::unique_ptr<TOpenConnections> open_;
  std::unique_ptr<TRouter> router_;
  std::unique_ptr<TClientGate> gate_;
  std::thread listener_;
  std::atomic<bool> listenerDone_{false};
  std::atomic<bool> stopping_{false};
  int port_ = 0;
};
