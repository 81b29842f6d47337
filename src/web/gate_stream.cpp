/*
 * Lets the HTTP library read and write one request on a socket whose first bytes the gate has
 * already taken: reads drain that buffer before touching the socket, and each wait for the socket
 * goes through poll with the read or write timeout. TakeUnread hands what the library left unread
 * back to the gate as the start of the next request.
 */
#include "web/gate_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

int Milliseconds(std::chrono::milliseconds d) {
  // Negative durations become 0, so poll returns at once; the cap of 2^30 ms keeps the int cast in
  // range.
  return static_cast<int>(std::clamp<long long>(d.count(), 0, 1 << 30));
}

// True when `socket` is ready for `events` within `ms` (a closed or failed one counts as ready: the
// read or write then tells).
bool ReadyWithin(int socket, short events, int ms) {
  pollfd p{socket, events, 0};
  int n = 0;
  // Retried on EINTR, so a signal is not taken for a timeout.
  do n = poll(&p, 1, ms);
  while (n < 0 && errno == EINTR);
  return n > 0;
}

void Name(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage a{};
  socklen_t size = sizeof a;
  const int got = peer ? getpeername(socket, reinterpret_cast<sockaddr*>(&a), &size)
                       : getsockname(socket, reinterpret_cast<sockaddr*>(&a), &size);
  char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
  // On any failure `ip` and `port` are left as the caller passed them.
  if (got != 0 || getnameinfo(reinterpret_cast<sockaddr*>(&a), size, host, sizeof host, service,
                              sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(service);
}

}  // namespace

TGateStream::TGateStream(int socket, std::string received, std::chrono::milliseconds readTimeout,
                         std::chrono::milliseconds writeTimeout)
    : socket_(socket),
      received_(std::move(received)),
      readMs_(Milliseconds(readTimeout)),
      writeMs_(Milliseconds(writeTimeout)) {}

bool TGateStream::is_readable() const {
  return offset_ < received_.size() || ReadyWithin(socket_, POLLIN, readMs_);
}

bool TGateStream::is_writable() const { return ReadyWithin(socket_, POLLOUT, writeMs_); }

ssize_t TGateStream::read(char* ptr, size_t size) {
  // Buffered bytes come first: with 10 buffered and size 4, 4 are copied and offset_ becomes 4.
  if (offset_ < received_.size()) {
    const std::size_t n = std::min(size, received_.size() - offset_);
    std::memcpy(ptr, received_.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }
  // -1 when the socket stays quiet for the read timeout.
  if (!is_readable()) return -1;
  return recv(socket_, ptr, size, 0);
}

ssize_t TGateStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  return send(socket_, ptr, size, MSG_NOSIGNAL);
}

void TGateStream::get_remote_ip_and_port(std::string& ip, int& port) const { Name(socket_, true, ip, port); }

void TGateStream::get_local_ip_and_port(std::string& ip, int& port) const { Name(socket_, false, ip, port); }

std::string TGateStream::TakeUnread() {
  // With 100 received and offset_ 60, the last 40 bytes are returned; received_ is moved from
  // afterwards.
  received_.erase(0, offset_);
  offset_ = 0;
  return std::move(received_);
}
