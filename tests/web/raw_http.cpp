/*
 * TRawHttp is a test client that opens a TCP connection to a loopback port, sends raw bytes and
 * appends whatever arrives to received_. ReadSome does one time-limited read, and ReadToEnd,
 * ReadUntil and ReadAtLeast repeat it until the peer closes, a given text arrives or enough bytes
 * are in. Status parses the code from the start of the received text. A failed connect leaves fd_
 * at -1, so later sends and reads fail rather than block. RawExchange does one request and returns
 * what was received.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

TRawHttp::TRawHttp(int port, int receiveBuffer) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  // The buffer size is set before connect, because the kernel sizes the TCP receive window when
  // the connection is made.
  if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // After a failed connect fd_ is -1, so Send returns false and ReadSome's poll finds nothing to
  // read.
  if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Close();
}

TRawHttp::~TRawHttp() { Close(); }

// Setting fd_ to -1 lets Close run again, for example from the destructor, without closing the
// descriptor twice.
void TRawHttp::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool TRawHttp::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a peer that has closed return an error instead of raising SIGPIPE; the
    // loop carries on after partial sends.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

int TRawHttp::ReadSome(int limitMs) {
  pollfd p{fd_, POLLIN, 0};
  // ReadSome returns -1 when nothing arrives in time, 0 at the end of the stream and otherwise the
  // number of bytes appended.
  if (poll(&p, 1, limitMs) <= 0) return -1;
  char buffer[65536];
  const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return 0;  // the end, or the connection reset
  received_.append(buffer, static_cast<std::size_t>(n));
  return static_cast<int>(n);
}

bool TRawHttp::ReadToEnd(int limitMs) {
  using namespace std::chrono;
  const auto until = steady_clock::now() + milliseconds(limitMs);
  for (;;) {
    const auto left = std::max<long>(0, duration_cast<milliseconds>(until - steady_clock::now()).count());
    const int n = ReadSome(static_cast<int>(left));
    if (n == 0) return true;
    // Reaching the deadline while data still flows counts as failure, even though each read
    // succeeded.
    if (n < 0 || (limitMs > 0 && left == 0)) return false;  // silent, or a stream that never ends
  }
}

bool TRawHttp::ReadUntil(const std::string& text, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (received_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > until || ReadSome(limitMs) <= 0) return false;
  }
  return true;
}

bool TRawHttp::ReadAtLeast(std::size_t bytes, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (received_.size() < bytes) {
    if (std::chrono::steady_clock::now() > until || ReadSome(limitMs) <= 0) return false;
  }
  return true;
}

int TRawHttp::Status() const {
  // Twelve bytes hold "HTTP/1.1 200", and the code sits at offsets 9 to 11; for example, "HTTP/1.1
  // 404 Not Found" gives 404.
  if (received_.size() < 12 || received_.compare(0, 5, "HTTP/") != 0) return -1;
  return std::stoi(received_.substr(9, 3));
}

// The results of Send and ReadToEnd are not checked, so a failed exchange returns whatever was
// received, possibly nothing.
std::string RawExchange(int port, const std::string& request) {
  TRawHttp c(port);
  c.Send(request);
  c.ReadToEnd();
  return c.Received();
}
