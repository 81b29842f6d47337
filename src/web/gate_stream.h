#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

// A connection as the HTTP library reads and writes one request on it: first the bytes the gate
// has received already, then the socket; each wait for the socket bounded by its timeout.
class TGateStream final : public httplib::Stream {
 public:
  TGateStream(int socket, std::string received, std::chrono::milliseconds readTimeout,
              std::chrono::milliseconds writeTimeout);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

  // What the library has not read of the received bytes: the start of the next request.
  std::string TakeUnread();

 private:
  const int socket_;
  std::string received_;
  std::size_t offset_ = 0;
  const int readMs_, writeMs_;
};
