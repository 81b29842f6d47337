/*
 * Turns the values of THERMOLOG_WEB and THERMOLOG_WEB_TOKEN into listening options. It splits
 * [ADDRESS:]PORT, checks the address with inet_pton or a host-name check, reads the port with a
 * small parser, and checks the token's bytes. Each failure fills Error with a message that quotes
 * the value and shows a usable form, then returns at once. IsLoopbackAddress decides whether a
 * non-loopback address with no token is refused.
 */
#include "web/web_options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace {

bool IsIpv4(const std::string& s) {
  in_addr a{};
  return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

bool IsIpv6(const std::string& s) {
  in6_addr a{};
  return inet_pton(AF_INET6, s.c_str(), &a) == 1;
}

// A host name as DNS allows it: labels of letters, digits and hyphens, not starting or ending in one.
bool IsHostName(const std::string& s) {
  // 253 and 63 are the limits DNS sets on a whole name and on one label. Each pass takes one
  // label, up to the next dot or the end. An empty label, as in "a..b" or a trailing dot, is
  // refused. When start passes s.size(), the loop ends.
  if (s.empty() || s.size() > 253) return false;
  std::size_t start = 0;
  while (start <= s.size()) {
    const std::size_t end = std::min(s.find('.', start), s.size());
    const std::size_t n = end - start;
    if (n == 0 || n > 63 || s[start] == '-' || s[end - 1] == '-') return false;
    for (std::size_t i = start; i < end; ++i)
      if (!std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != '-') return false;
    start = end + 1;
  }
  // All digits and dots would be a mistyped IPv4 address, not a name.
  return !std::all_of(s.begin(), s.end(),
                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// The decimal port 0..65535, or -1.
int ParsePort(const std::string& s) {
  // With at most five digits, port cannot overflow int before the range check: "99999" reaches the
  // final test and gives -1.
  if (s.empty() || s.size() > 5) return -1;
  int port = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : -1;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

bool IsLoopbackAddress(const std::string& address) {
  in_addr a4{};
  // Only the first byte of the address, taken in host order, decides: 127.x.y.z is loopback.
  if (inet_pton(AF_INET, address.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
  in6_addr a6{};
  if (inet_pton(AF_INET6, address.c_str(), &a6) == 1) return IN6_IS_ADDR_LOOPBACK(&a6);
  std::string lower = address;
  // Host names are compared without regard to case, so "LocalHost" counts too.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "localhost";
}

TWebOptionsRead ParseWebOptions(const char* web, const char* token) {
  TWebOptionsRead r;
  if (!web) return r;
  r.Options.Enabled = true;
  const std::string value = web;
  const std::string where = "THERMOLOG_WEB=" + Quoted(value) + ": ";
  std::string address, port;
  // Bracketed form: "[::1]:8080" gives close = 4, the address "::1", and the port taken from close
  // + 2, which is "8080".
  if (!value.empty() && value.front() == '[') {
    const std::size_t close = value.find(']');
    if (close == std::string::npos) {
      r.Error = where + "the IPv6 address has no closing \"]\"; use [ADDRESS]:PORT";
      return r;
    }
    address = value.substr(1, close - 1);
    if (close + 1 >= value.size() || value[close + 1] != ':') {
      r.Error = where + "a port must follow the IPv6 address, as in [::1]:8080";
      return r;
    }
    port = value.substr(close + 2);
    if (!IsIpv6(address)) {
      r.Error = where + Quoted(address) + " is not an IPv6 address";
      return r;
    }
  } else {
    const std::size_t colon = value.rfind(':');
    // Without brackets, more than one colon can only mean a bare IPv6 address, so the value is
    // refused rather than split.
    if (colon != std::string::npos && value.find(':') != colon) {
      r.Error = where + "an IPv6 address goes in brackets, as in [::1]:8080";
      return r;
    }
    if (colon != std::string::npos) {
      address = value.substr(0, colon);
      port = value.substr(colon + 1);
      if (address.empty()) {
        r.Error = where + "the address before \":\" is empty; leave out the colon for 127.0.0.1";
        return r;
      }
      if (!IsIpv4(address) && !IsHostName(address)) {
        r.Error = where + Quoted(address) + " is neither an IPv4 address nor a host name";
        return r;
      }
    } else {
      // A bare port leaves Options.Address at its default, 127.0.0.1.
      port = value;
    }
  }
  if (port.empty()) {
    r.Error = where + "the port is missing; use [ADDRESS:]PORT, as in 8080 or 0.0.0.0:8080";
    return r;
  }
  const int number = ParsePort(port);
  if (number < 0) {
    r.Error = where + "the port " + Quoted(port) + " is not a number from 0 to 65535";
    return r;
  }
  if (!address.empty()) r.Options.Address = address;
  r.Options.Port = number;
  r.Options.Token = token ? token : "";
  for (unsigned char c : r.Options.Token)
    if (c <= 0x20 || c >= 0x7f) {
      r.Error =
          "THERMOLOG_WEB_TOKEN: only visible ASCII characters are allowed (no blanks or control characters)";
      return r;
    }
  // The address and port are already filled in when this error is set, but a caller that sees a
  // non-empty Error does not use them.
  if (!IsLoopbackAddress(r.Options.Address) && r.Options.Token.empty())
    r.Error = where + "serving on " + r.Options.Address +
              " lets other computers reach the view; set THERMOLOG_WEB_TOKEN to a secret they must present";
  return r;
}
