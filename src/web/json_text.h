#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends JSON values to a text: a string with the escapes JSON requires, and a number in a form
// that reads back as exactly the same double (a number that is not finite becomes null, which JSON
// can hold).
void AppendJsonString(std::string& out, std::string_view utf8);
void AppendJsonNumber(std::string& out, double v);
void AppendJsonInt(std::string& out, long long v);

// The same numbers written at `at`, which has room for kJsonNumberMax characters; each returns the
// end of what it wrote. For texts built a piece at a time, where appending each number would cost
// more than making it.
inline constexpr std::size_t kJsonNumberMax = 32;
char* WriteJsonNumber(char* at, double v);
char* WriteJsonInt(char* at, long long v);

// The whole number nearest to x (|x| < 2^53), halves away from zero, as std::llround gives it but
// without a call into the maths library per number written.
inline long long NearestWhole(double x) {
  long long i = static_cast<long long>(x);  // towards zero
  const double rest = x - double(i);        // exact: the fraction of a double is a double
  if (rest >= 0.5) ++i;
  if (rest <= -0.5) --i;
  return i;
}
