/*
 * These tests check the JSON number writers and NearestWhole. Each written number must match a
 * fixed expected text, stay within kJsonNumberMax, and read back with from_chars to the same bits.
 * Random doubles of many kinds are tried with a fixed seed. Whole numbers of every length must
 * match std::to_string, and NearestWhole must match std::llround.
 */
#include "web/json_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// What a JSON reader gets back from the text: the nearest double, bit for bit (so -0 stays -0).
void ExpectReadsBack(double v) {
  std::string text;
  AppendJsonNumber(text, v);
  // Every written number must fit within kJsonNumberMax characters.
  ASSERT_LE(text.size(), kJsonNumberMax) << text;
  double back = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
  ASSERT_EQ(r.ec, std::errc()) << text;
  // The parse must use up the whole text, so no trailing characters are allowed.
  ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
  ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text << " for " << v;
}

TEST(JsonText, NumbersAreWrittenInTheirShortFormAndReadBackExactly) {
  struct TCase {
    double Value;
    const char* Text;
  };
  const TCase cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {25.0, "25"},
      {123.4, "123.4"},
      {-123.4, "-123.4"},
      {0.05, "0.05"},
      {-0.5, "-0.5"},
      {1.005, "1.005"},
      {1.0001, "1.0001"},  // four decimals: the shortest-form search
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-7, "1e-07"},
      {1e300, "1e+300"},
      {1234567.8, "1234567.8"},
      {4294967.296, "4294967.296"},  // thousandths beyond 32 bits
      {8999999999.999, "8999999999.999"},
      {9e12, "9e+12"},  // beyond the thousandths' range: the shortest form
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const TCase& c : cases) {
    std::string text;
    AppendJsonNumber(text, c.Value);
    EXPECT_EQ(text, c.Text);
    // Infinity and NaN are written as null, which from_chars cannot read, so only finite values
    // are read back.
    if (std::isfinite(c.Value)) ExpectReadsBack(c.Value);
  }
}

// Readings of one to three decimals as a meter's text gives them, and values of no short form.
TEST(JsonText, EveryValueReadsBackExactly) {
  // The fixed seed makes every run try the same values.
  std::mt19937_64 random(3);
  std::uniform_int_distribution<long long> whole(-2000000000LL, 2000000000LL);
  for (int i = 0; i < 50000; ++i) {
    const long long t = whole(random);
    ExpectReadsBack(double(t) / 10);
    ExpectReadsBack(double(t) / 100);
    ExpectReadsBack(double(t) / 1000);
    ExpectReadsBack(double(t) * 1000.5);
    // Random bit patterns reach any double, subnormals included; infinities and NaNs are skipped.
    std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) ExpectReadsBack(any);
    // Dividing by 2^30 gives exact binary fractions with long decimal expansions.
    ExpectReadsBack(std::ldexp(double(t), -30));
  }
}

TEST(JsonText, WholeNumbersOfEveryLength) {
  long long v = 1;
  // v is 10^(digits-1), and 9v + (v-1) is the largest number of that length: with v = 100 this
  // gives 999, and v - 1 gives 99, the edge of the length below.
  for (int digits = 1; digits <= 18; ++digits, v *= 10)
    for (const long long w : {v, v - 1, -v, 9 * v + (v - 1), -(9 * v + (v - 1))}) {
      std::string text;
      AppendJsonInt(text, w);
      EXPECT_EQ(text, std::to_string(w));
    }
  // The minimum has no positive counterpart, so its sign and digits cannot come from negating a
  // positive value.
  for (const long long w : {std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()}) {
    std::string text;
    AppendJsonInt(text, w);
    EXPECT_EQ(text, std::to_string(w));
  }
}

TEST(JsonText, NearestWholeRoundsAsLlround) {
  // Halves round away from zero, 0.49999999999999994 is the largest double below 0.5 and must give
  // 0, and 9007199254740991 is 2^53 - 1.
  for (const double x : {0.0, 0.49999999999999994, 0.5, -0.5, 1.5, 2.5, -2.5, 1711845000000.4999,
                         1711845000000.5, -1711845000000.5, 4503599627370495.5, 9007199254740991.0})
    EXPECT_EQ(NearestWhole(x), std::llround(x)) << x;
}

}  // namespace
