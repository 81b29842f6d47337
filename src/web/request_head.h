#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Where a request's header ends in `bytes` (just past its empty line), 0 while it has not ended. It
// ends where the HTTP library stops reading it: at the first line that is CR LF alone.
std::size_t HeadEnd(std::string_view bytes);

struct THeadBounds {
  std::size_t MaxBytes = 16 * 1024;        // the request line and the header lines together
  std::chrono::milliseconds Whole{10000};  // for all of them, from the start of the wait
  std::chrono::milliseconds Idle{5000};    // for the first byte
  std::chrono::milliseconds Pause{5000};   // between two bytes
};

enum class THeadWait {
  Ready,        // a whole header is in `pending`
  Gone,         // the client closed, or asked nothing within its idle time: nothing to answer
  TooLarge,     // MaxBytes arrived without the header's end: 431
  LineTooLong,  // MaxBytes arrived without the request line's end: 414
  TooSlow,      // the header did not end in time: 408
};

// Receives from `socket` into `pending` (which may hold the start already) until it holds a whole
// request header, reading no more than bounds.MaxBytes into it and waiting no longer than the bounds.
THeadWait WaitForHead(int socket, std::string& pending, const THeadBounds& bounds);
