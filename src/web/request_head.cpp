#include "web/request_head.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

std::size_t HeadEnd(std::string_view bytes) {
  // The request line ends at the first line feed, so an empty line can only follow that one or a
  // later one; a line ended by a line feed alone is read as a header line by the library.
  const std::size_t at = bytes.find("\n\r\n");
  return at == std::string_view::npos ? 0 : at + 3;
}

THeadWait WaitForHead(int socket, std::string& pending, const THeadBounds& bounds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point whole = start + bounds.Whole;
  Clock::time_point heard = start;  // the last bytes came then
  for (;;) {
    if (HeadEnd(pending) > 0) return THeadWait::Ready;
    if (pending.size() >= bounds.MaxBytes)
      return pending.find('\n') == std::string::npos ? THeadWait::LineTooLong : THeadWait::TooLarge;
    const Clock::time_point now = Clock::now();
    const Clock::time_point until =
        std::min(whole, pending.empty() ? start + bounds.Idle : heard + bounds.Pause);
    // Rounded up: a wait of no milliseconds would spin until `until`. Once it has passed, what has
    // arrived meanwhile is still taken: a thread that started late does not refuse a whole request.
    const auto left =
        std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
    pollfd p{socket, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
    if (ready < 0 && errno != EINTR) return THeadWait::Gone;
    if (ready == 0 && left == 0) return pending.empty() ? THeadWait::Gone : THeadWait::TooSlow;
    if (ready <= 0) continue;
    const std::size_t had = pending.size();
    pending.resize(bounds.MaxBytes);
    const ssize_t n = recv(socket, pending.data() + had, bounds.MaxBytes - had, 0);
    pending.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return THeadWait::Gone;
    if (n > 0) heard = Clock::now();
  }
}
