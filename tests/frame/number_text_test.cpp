/*
 * Tests three number readers. The lenient decimal reader takes the leading number and gives 0 when
 * it finds none. The strict whole-number reader accepts only an optional sign and digits within
 * int range. The third reader follows the system locale's decimal point and refuses group
 * separators.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "frame/number_text.h"

namespace {

struct DecimalCase {
  const char* text;
  double value;
};

// Leading spaces are skipped but a tab is not. The number ends at the first byte that cannot
// continue it, so "2e" reads 2 and "+12,5" reads 12. An out-of-range value such as 1e999 reads 0,
// as does text with no digits.
TEST(ReadDecimal, FollowsTheLenientRule) {
  const DecimalCase cases[] = {
      {"+0021.4", 21.4}, {"-0005.0", -5.0}, {" +12", 12.0},   {"", 0.0},          {"   ", 0.0},
      {"+0023.5\r", 23.5}, {"1.5e2", 150.0}, {"1.5E-1", 0.15}, {"2e", 2.0},       {"2e+", 2.0},
      {".5", 0.5},       {"-.", 0.0},       {"abc", 0.0},      {"?0000.0", 0.0},  {"+12,5", 12.0},
      {"12.", 12.0},     {"1e999", 0.0},    {"\t5", 0.0},      {"+-5", 0.0},      {"00012", 12.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadDecimal(std::string_view(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ReadDecimal, IgnoresTheLocaleAndStopsAtZeroBytes) {
  // Under a Polish default locale, whose decimal separator is a comma, the comma still ends the
  // number, because the reader takes only ".".
  QLocale::setDefault(QLocale(QLocale::Polish));
  EXPECT_DOUBLE_EQ(ReadDecimal(QStringLiteral("22,5")), 22.0);
  EXPECT_DOUBLE_EQ(ReadDecimal(QStringLiteral("22.5")), 22.5);
  // The default goes back to C so that later tests are not affected.
  QLocale::setDefault(QLocale::c());
  const char bytes[] = {'+', '1', '2', '\0', '5'};
  // The view covers five bytes, but reading stops at the zero byte, so only "+12" is read.
  EXPECT_DOUBLE_EQ(ReadDecimal(std::string_view(bytes, 5)), 12.0);
}

TEST(ReadWholeNumber, IsStrict) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"56", 56},          {"+7", 7},           {"-3", -3},          {"0", 0},
               {"56.5", std::nullopt}, {"", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
               {"-", std::nullopt},   {"12a", std::nullopt}, {"2147483647", 2147483647},
               {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt}};
  // 2147483647 is the int maximum and is accepted; one more overflows and gives no value instead
  // of wrapping.
  for (const auto& c : cases) EXPECT_EQ(ReadWholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ReadSystemDecimal, UsesTheSystemSeparator) {
  // The test runs with the C locale's "." unless the machine says otherwise.
  const QChar sep = QLocale::system().decimalPoint().at(0);
  EXPECT_EQ(ReadSystemDecimal(QStringLiteral("56")), 56.0);
  EXPECT_EQ(ReadSystemDecimal(QStringLiteral("56") + sep + QStringLiteral("5")), 56.5);
  // Empty or non-numeric text gives no value here, whereas ReadDecimal gives 0.
  EXPECT_EQ(ReadSystemDecimal(QString()), std::nullopt);
  EXPECT_EQ(ReadSystemDecimal(QStringLiteral("abc")), std::nullopt);
}

TEST(ReadSystemDecimal, RefusesGroupSeparators) {
  // "1,000" with the C locale's separators: a number to the eye, not to the reader.
  const QLocale system = QLocale::system();
  const QString group = system.groupSeparator();
  const QString point = system.decimalPoint();
  // If the two separators were equal the texts below would be ambiguous, so the test stops there.
  ASSERT_NE(group, point);
  const QString texts[] = {
      QStringLiteral("1") + group + QStringLiteral("000"),
      QStringLiteral("-12") + group + QStringLiteral("345") + point + QStringLiteral("5"),
      QStringLiteral("1") + group + QStringLiteral("0"), group + QStringLiteral("5")};
  for (const QString& text : texts) EXPECT_EQ(ReadSystemDecimal(text), std::nullopt) << text.toStdString();
  // Spaces around the number are accepted, so the refusals above come from the group separator.
  EXPECT_EQ(ReadSystemDecimal(QStringLiteral(" 1000 ")), 1000.0);
}

}  // namespace
