/*
 * Checks how TNoticeRules turns per-channel readings, missing answers and alarm levels into
 * notices. Each event is a closure that calls one of the rules' methods and returns its optional
 * notice. The parameterized test applies a case's events in order to one rules object and compares
 * the Summary of every notice given with the case's list. Expected texts are built through Tr, so
 * they follow the language in use. A separate test checks the Body and Critical flag of an alarm's
 * beginning and end.
 */
#include "ui/notices.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <vector>

#include "frame/texts.h"

namespace {

// A run's events as the window shows them, applied in order; channel 1 is "Kiln top", channel 2
// has no name.
using TEvent = std::function<std::optional<TNotice>(TNoticeRules&)>;

// Only channel 1 has a name; every other channel passes an empty one, which the notices replace
// with Unnamed's text.
QString Name(int channel) { return channel == 1 ? QStringLiteral("Kiln top") : QString(); }
TEvent Value(int channel, const char* text) {
  return [=](TNoticeRules& r) { return r.Value(channel, QString::fromLatin1(text)); };
}
TEvent Missing(int channel) {
  return [=](TNoticeRules& r) { return r.Missing(channel, Name(channel)); };
}
TEvent Level(int channel, TAlarmLevel level) {
  return [=](TNoticeRules& r) { return r.Level(channel, level, Name(channel)); };
}

QString High(const QString& name) {
  return Tr("Alarm: %1 too high", "Alarm: %1 – za wysoka temperatura").arg(name);
}
QString Low(const QString& name) {
  return Tr("Alarm: %1 too low", "Alarm: %1 – za niska temperatura").arg(name);
}
QString Ended(const QString& name) { return Tr("Alarm ended: %1", "Koniec alarmu: %1").arg(name); }
QString Silent(const QString& name) { return Tr("No answer: %1", "Brak odpowiedzi: %1").arg(name); }
const QString kTop = QStringLiteral("Kiln top");
QString Unnamed(int channel) { return Tr("Channel %1", "Kanał %1").arg(channel); }

struct RulesCase {
  const char* name;
  std::vector<TEvent> events;
  std::function<QStringList()> summaries;  // of the notices given, in order
};

// Lets gtest print a failing case by its name instead of the struct's bytes.
void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.name; }

class NoticeRulesTest : public ::testing::TestWithParam<RulesCase> {};

TEST_P(NoticeRulesTest, GivesTheNoticesOfTheEvents) {
  TNoticeRules rules;
  QStringList given;
  for (const TEvent& event : GetParam().events)
    if (const std::optional<TNotice> notice = event(rules)) given << notice->Summary;
  EXPECT_EQ(given, GetParam().summaries());
}

using L = TAlarmLevel;
// Each case is named after its first field; the last case shows that channels 0 and 10 give no
// notice for levels or silence.
INSTANTIATE_TEST_SUITE_P(
    Runs, NoticeRulesTest,
    ::testing::Values(
        RulesCase{
            "InsideStaysQuiet", {Level(1, L::Inside), Level(1, L::Inside)}, [] { return QStringList(); }},
        RulesCase{"BeginsAndEndsOnce",
                  {Level(1, L::High), Level(1, L::High), Level(1, L::Inside), Level(1, L::Inside)},
                  [] {
                    // A repeated High gives nothing new, and only the first Inside gives the end.
                    return QStringList{High(kTop), Ended(kTop)};
                  }},
        RulesCase{"FromHighToLowTheAlarmGoesOn",
                  {Level(1, L::Low), Level(1, L::High), Level(1, L::Low), Level(1, L::Inside)},
                  [] {
                    // Going from Low to High and back is one alarm: the first level's text, then
                    // the end.
                    return QStringList{Low(kTop), Ended(kTop)};
                  }},
        RulesCase{"ChannelsApart",
                  {Level(1, L::High), Level(2, L::Low), Level(1, L::Inside)},
                  [] {
                    return QStringList{High(kTop), Low(Unnamed(2)), Ended(kTop)};
                  }},
        RulesCase{"TheThirdSilentPassOnly",
                  {Missing(1), Missing(1), Missing(1), Missing(1), Missing(1)},
                  [] { return QStringList{Silent(kTop)}; }},
        RulesCase{"AnAnswerEndsTheSilence",
                  {Missing(1), Missing(1), Value(1, "+0020.0"), Missing(1), Missing(1), Missing(1),
                   Missing(1), Value(1, "+0020.0"), Missing(1), Missing(1), Missing(1)},
                  [] {
                    // Answers reset the count: two misses and an answer give nothing, the next
                    // four misses give a notice on the third, and after the second answer three
                    // misses give it again.
                    return QStringList{Silent(kTop), Silent(kTop)};
                  }},
        RulesCase{"AnotherChannelsAnswerDoesNot",
                  {Missing(1), Missing(1), Value(2, "+0020.0"), Missing(1)},
                  [] { return QStringList{Silent(kTop)}; }},
        RulesCase{"ChannelsOutsideOneToNineAreIgnored",
                  {Level(0, L::High), Level(10, L::High), Missing(10), Missing(10), Missing(10)},
                  [] { return QStringList(); }}),
    [](const ::testing::TestParamInfo<RulesCase>& info) { return std::string(info.param.name); });

TEST(NoticeRules, AnAlarmTellsTheLatestReadingAndOnlyItsBeginningIsUrgent) {
  TNoticeRules rules;
  rules.Value(1, QStringLiteral(" +0050.0"));
  const std::optional<TNotice> begins = rules.Level(1, TAlarmLevel::High, kTop);
  rules.Value(1, QStringLiteral("+0020.0"));
  const std::optional<TNotice> ends = rules.Level(1, TAlarmLevel::Inside, kTop);
  ASSERT_TRUE(begins && ends);
  // The body names the reading given before the level, without its leading space: ' +0050.0' shows
  // as '+0050.0'.
  EXPECT_EQ(begins->Body, Tr("Reading: %1", "Odczyt: %1").arg(QStringLiteral("+0050.0")));
  EXPECT_EQ(ends->Body, Tr("Reading: %1", "Odczyt: %1").arg(QStringLiteral("+0020.0")));
  EXPECT_TRUE(begins->Critical);
  EXPECT_FALSE(ends->Critical);
}

}  // namespace
