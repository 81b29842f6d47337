#pragma once

#include <chrono>
#include <cstddef>

// How much one client may take of the server.
struct TWebLimits {
  int MaxClients = 128;  // connections served at once; /events holds one per open page
  // A request's line and header lines together; the server reads no further before they end.
  std::size_t MaxHeaderBytes = 16 * 1024;
  // A request's header must be in within this of the connection's start or the previous answer's end,
  // however it trickles in.
  std::chrono::milliseconds HeaderTimeout{10000};
  std::chrono::milliseconds ReadTimeout{5000};   // for each part of a request
  std::chrono::milliseconds WriteTimeout{5000};  // a client that takes no data for this long is dropped
  int IdleSeconds = 5;                           // a kept-alive connection with no request is closed
  int RequestsPerConnection = 100;
  std::chrono::milliseconds EventsKeepAlive{15000};
  int SendBuffer = 64 * 1024;
};
