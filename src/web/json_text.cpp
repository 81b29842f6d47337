#include "web/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The n lowest decimal digits of v ending at `end`, two at a time from the right.
inline void WriteLowDigits(char* end, std::uint32_t v, int n) {
  for (; n > 1; n -= 2) {
    const std::uint32_t pair = v % 100 * 2;
    v /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  if (n == 1) *--end = char('0' + v % 10);
}

// The decimal digits of v. Readings' whole parts have a few digits: the count is found by
// comparisons from the small end, and the digits come in 32-bit arithmetic, eight at a time from
// a 64-bit number.
char* WriteDigits(char* at, unsigned long long v) {
  if (v >= 100000000) {
    at = WriteDigits(at, v / 100000000);
    WriteLowDigits(at + 8, std::uint32_t(v % 100000000), 8);
    return at + 8;
  }
  const auto u = std::uint32_t(v);
  const int n = u < 10         ? 1
                : u < 100      ? 2
                : u < 1000     ? 3
                : u < 10000    ? 4
                : u < 100000   ? 5
                : u < 1000000  ? 6
                : u < 10000000 ? 7
                               : 8;
  WriteLowDigits(at + n, u, n);
  return at + n;
}

// t / 10^decimals as a decimal text, 0 <= decimals <= 3: e.g. (-1234, 1) -> "-123.4", (5, 2) -> "0.05".
char* WriteScaled(char* at, long long t, int decimals) {
  if (t < 0) *at++ = '-';
  const unsigned long long u =
      t < 0 ? 0ULL - static_cast<unsigned long long>(t) : static_cast<unsigned long long>(t);
  static constexpr unsigned kPower[] = {1, 10, 100, 1000};
  at = WriteDigits(at, u / kPower[decimals]);
  if (decimals == 0) return at;
  *at++ = '.';
  WriteLowDigits(at + decimals, std::uint32_t(u % kPower[decimals]), decimals);
  return at + decimals;
}

}  // namespace

char* WriteJsonNumber(char* at, double v) {
  if (!std::isfinite(v)) {
    std::memcpy(at, "null", 4);
    return at + 4;
  }
  // Readings carry a few decimals (a meter's tenths): such a value is written from the digits of a
  // whole number of thousandths t, far cheaper than the search for the shortest form. Only when
  // that text reads back as v: t is exact below 2^53, and t / 1000 in doubles rounds as reading the
  // text "t / 1000" does (both round the exact quotient to the nearest double). Trailing zeros go,
  // as they change nothing read. -0 keeps its sign through the shortest form below.
  const double thousandths = v * 1000;
  if (std::fabs(thousandths) < 9e15 && !(v == 0 && std::signbit(v))) {
    const long long t = NearestWhole(thousandths);
    if (double(t) / 1000 == v) {
      if (t % 10 != 0) return WriteScaled(at, t, 3);
      if (t % 100 != 0) return WriteScaled(at, t / 10, 2);
      if (t % 1000 != 0) return WriteScaled(at, t / 100, 1);
      return WriteScaled(at, t / 1000, 0);
    }
  }
  return std::to_chars(at, at + kJsonNumberMax, v).ptr;
}

char* WriteJsonInt(char* at, long long v) {
  if (v < 0) *at++ = '-';
  return WriteDigits(at,
                     v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
}

void AppendJsonNumber(std::string& out, double v) {
  char buffer[kJsonNumberMax];
  out.append(buffer, WriteJsonNumber(buffer, v));
}

void AppendJsonInt(std::string& out, long long v) {
  char buffer[kJsonNumberMax];
  out.append(buffer, WriteJsonInt(buffer, v));
}
