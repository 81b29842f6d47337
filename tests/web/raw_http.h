#pragma once

#include <string>

// A client on a plain socket, for what an HTTP client library would not send or would tidy up.
class TRawHttp {
 public:
  explicit TRawHttp(int port, int receiveBuffer = 0);  // receiveBuffer 0: the system's
  ~TRawHttp();
  TRawHttp(const TRawHttp&) = delete;
  TRawHttp& operator=(const TRawHttp&) = delete;

  bool Connected() const { return fd_ >= 0; }
  bool Send(const std::string& bytes);  // false when the server has closed the connection
  // Reads until the server closes the connection; false when it has not within `limitMs` (a fault).
  bool ReadToEnd(int limitMs = 30000);
  // Reads until `text` has arrived; false at the end of the connection or after `limitMs`.
  bool ReadUntil(const std::string& text, int limitMs = 30000);
  // Reads until `bytes` have arrived in all; false at the end of the connection or after `limitMs`.
  bool ReadAtLeast(std::size_t bytes, int limitMs = 30000);
  const std::string& Received() const { return received_; }
  void Forget() { received_.clear(); }  // what has been read so far
  int Status() const;                   // of the first answer, -1 when none
  void Close();

 private:
  int ReadSome(int limitMs);  // bytes read, 0 at the end, -1 when nothing came in time

  int fd_ = -1;
  std::string received_;
};

// One request on a connection of its own; the whole answer (the server closes after it).
std::string RawExchange(int port, const std::string& request);
