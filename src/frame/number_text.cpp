/*
 * Reads numbers typed by users in three ways. ReadDecimal is lenient and never fails: it scans a
 * prefix by hand and hands only the matched digits to std::from_chars. ReadWholeNumber is strict
 * and checks the 32-bit range. ReadSystemDecimal uses the system locale's decimal separator and
 * rejects group separators.
 */
#include "frame/number_text.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t Digits(std::string_view s, size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

}  // namespace

double ReadDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // The sign is taken out of the number passed to from_chars and applied at the end.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t start = i;
  size_t end = Digits(s, i);
  bool any = end > start;
  if (end < s.size() && s[end] == '.') {
    size_t frac = Digits(s, end + 1);
    any = any || frac > end + 1;
    // A lone "." with no digits on either side leaves `end` where it was, so `any` stays false.
    if (any) end = frac;
  }
  // A blank text, a bare sign or a bare "." all end here with 0.
  if (!any) return 0.0;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    size_t j = end + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t k = Digits(s, j);
    // An exponent counts only when digits follow it: "2e" and "2e+" read as 2.
    if (k > j) end = k;
  }
  // from_chars knows no leading "+" and no leading "." without a digit before it.
  std::string number(s.substr(start, end - start));
  // For example, ".5" becomes "0.5", and "-.5" then reads as -0.5.
  if (!number.empty() && number[0] == '.') number.insert(number.begin(), '0');
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)ptr;
  // An out-of-range value such as "1e999" makes from_chars report an error, and the result is 0.
  if (ec != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

double ReadDecimal(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return ReadDecimal(std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::optional<int> ReadWholeNumber(const QString& text) {
  int i = 0;
  const int n = int(text.size());
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
  // An empty text and a lone sign have no digits, so they are rejected.
  if (i == n) return std::nullopt;
  for (int j = i; j < n; ++j)
    if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  const long long v = text.toLongLong(&ok);
  // A digit string such as "3000000000" fits in long long but not in int, so it is rejected.
  // toLongLong itself fails on longer strings.
  if (!ok || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return int(v);
}

std::optional<double> ReadSystemDecimal(const QString& text) {
  QLocale system = QLocale::system();
  system.setNumberOptions(system.numberOptions() | QLocale::RejectGroupSeparator);  // "1,000" is no number
  bool ok = false;
  const double v = system.toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}
