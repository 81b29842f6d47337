/*
 * Tests TWebData: what its feeding calls make StateJson and Metrics report, and how its event
 * stream hands changes to clients. The parameterized suite feeds one state through a case's Feed
 * function, calls Settle, then searches both texts for expected substrings. The event tests keep a
 * cursor that EventsAfter moves to LastEvent. They check that each change is delivered once, that
 * a waiting call wakes on a change or on Stop, that a cursor fallen out of TEventLog's ring gets a
 * reset, and that opening a log sends a reset without point events.
 */
#include "web/web_data.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame/settings.h"

namespace {

using namespace std::chrono_literals;

// Checks are substring searches, so field order matters only inside each expected piece.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One state fed through the feeding calls and what /api/state and /metrics must then say.
struct TStateCase {
  const char* Name;
  // Called on a freshly configured TWebData before Settle.
  std::function<void(TWebData&)> Feed;
  // Substrings that must all appear in StateJson.
  std::vector<std::string> InState;
  // Substrings that must all appear in Metrics.
  std::vector<std::string> InMetrics;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const TStateCase& c, std::ostream* os) { *os << c.Name; }

class StateFeed : public ::testing::TestWithParam<TStateCase> {};

// The names hold a double quote and a non-ASCII letter, so escaping is checked in JSON and in
// metric labels. Channel 3 is hidden and keeps its default name.
TSettings ThreeChannels() {
  TSettings s = StartSettings();
  s.ChannelCount = 3;
  s.ChannelName[1] = QStringLiteral("Kiln \"top\"");
  s.ChannelName[2] = QStringLiteral("Piec środek");
  s.LineShown[1] = s.LineShown[2] = true;
  s.LineShown[3] = false;
  s.LineColour[1] = Rgb(255, 0, 0);
  s.LineColour[2] = Rgb(0, 128, 255);
  return s;
}

// Settle sits between feeding and reading, as in every test of TWebData.
TEST_P(StateFeed, StateAndMetricsSayWhatWasFed) {
  TWebData data;
  data.Settings(ThreeChannels());
  // In the Start case the quoted name comes out as \" in JSON and as \\\" inside a metric label.
  // The hidden channel 3 is still listed in the state.
  GetParam().Feed(data);
  data.Settle();
  const std::string state = data.StateJson();
  const std::string metrics = data.Metrics();
  for (const std::string& part : GetParam().InState) EXPECT_TRUE(Has(state, part)) << part << "\n" << state;
  for (const std::string& part : GetParam().InMetrics)
    EXPECT_TRUE(Has(metrics, part)) << part << "\n" << metrics;
}

const double kNoon = 45356.5;  // 2024-03-05 12:00 local time

INSTANTIATE_TEST_SUITE_P(
    Cases, StateFeed,
    ::testing::Values(
        TStateCase{
            "Start",
            [](TWebData&) {},
            {R"("phase":"idle")", R"("alarm":false)", R"("alarmText":"ALARM !!!")", R"("rowsWritten":0)",
             R"("lastReadingMs":null)", R"({"number":1,"name":"Kiln \"top\"","value":"","level":"inside")",
             R"("name":"Piec środek")", R"("lineColour":"#0080ff","shown":true)",
             R"("fieldColour":"#fffbf0")", R"("number":3,)"},
            {"thermolog_run_phase{phase=\"idle\"} 1\n", "thermolog_run_phase{phase=\"measuring\"} 0\n",
             "thermolog_alarm_shown 0\n", "# TYPE thermolog_rows_written_total counter\n",
             "thermolog_channel_alarm{channel=\"1\",name=\"Kiln \\\"top\\\"\"} 0\n"}},
        TStateCase{"HighAlarmMeasuring",
                   [](TWebData& d) {
                     // Feeds one point with stride 0 and count 1, so only the first element is
                     // read.
                     d.Phase(TWebPhase::Measuring);
                     d.ActiveChannel(2);
                     d.Value(2, QStringLiteral(" 1234.5"));
                     d.Level(2, TWebLevel::High);
                     d.AlarmShown(true);
                     const double x = kNoon, y = 1234.5;
                     d.Points(2, &x, &y, 0, 1);
                   },
                   {R"("phase":"measuring")", R"("alarm":true)", R"("activeChannel":2)",
                    R"("value":" 1234.5","level":"high","fieldColour":"#ff0000")"},
                   {"thermolog_run_phase{phase=\"measuring\"} 1\n", "thermolog_alarm_shown 1\n",
                    "thermolog_channel_alarm{channel=\"2\",name=\"Piec środek\"} 1\n",
                    "thermolog_temperature_celsius{channel=\"2\",name=\"Piec środek\"} 1234.5\n",
                    "thermolog_last_reading_timestamp_seconds "}},
        TStateCase{"LowAlarm",
                   [](TWebData& d) { d.Level(3, TWebLevel::Low); },
                   {R"("level":"low","fieldColour":"#0000ff")"},
                   {"thermolog_channel_alarm{channel=\"3\",name=\"Channel 3\"} 1\n"}},
        TStateCase{
            "MissingRepliesAndRows",
            [](TWebData& d) {
              // Channel 1 misses twice and channel 3 once. The two RowsWritten calls add up to 5.
              d.ReplyMissing(1);
              d.ReplyMissing(1);
              d.ReplyMissing(3);
              d.RowsWritten(2);
              d.RowsWritten(3);
            },
            {R"("rowsWritten":5)", R"("missingReplies":2})"},
            {"thermolog_missing_replies_total{channel=\"1\"} 2\n",
             "thermolog_missing_replies_total{channel=\"3\"} 1\n", "thermolog_rows_written_total 5\n"}},
        TStateCase{"LogFailingTwice",
                   [](TWebData& d) {
                     // Each LogFailed counts one write error. The failing flag follows the latest
                     // call, so failing, recovering, then failing again leaves it set with two
                     // errors.
                     d.LogFailed();
                     d.LogRecovered();
                     d.LogFailed();
                   },
                   {R"("logFailing":true,"logWriteErrors":2)"},
                   {"thermolog_log_failing 1\n", "thermolog_log_write_errors_total 2\n"}},
        TStateCase{"Recovered",
                   [](TWebData& d) {
                     d.LogFailed();
                     d.LogRecovered();
                   },
                   {R"("logFailing":false,"logWriteErrors":1)"},
                   {"thermolog_log_failing 0\n"}},
        TStateCase{
            "MarkersAndReplay",
            [](TWebData& d) {
              d.Markers(11);
              d.Phase(TWebPhase::Replayed);
            },
            {R"("markers":11)", R"("phase":"replayed")"},
            {"thermolog_run_phase{phase=\"replayed\"} 1\n", "thermolog_run_phase{phase=\"idle\"} 0\n"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The channel list follows ChannelCount: with 3, no channel 4 is listed; raising it to 9 lists
// channel 9.
TEST(StateFeed, OnlyMeasuredChannelsAreListed) {
  TWebData data;
  TSettings s = ThreeChannels();
  data.Settings(s);
  data.Settle();
  EXPECT_FALSE(Has(data.StateJson(), R"("number":4)"));
  s.ChannelCount = 9;
  data.Settings(s);
  data.Settle();
  EXPECT_TRUE(Has(data.StateJson(), R"("number":9)"));
}

// ---- events

TEST(Events, AClientGetsEachChangeAfterWhatItHasSeen) {
  TWebData data;
  // The cursor starts at the newest event. EventsAfter moves it past everything it returns.
  std::uint64_t seen = data.LastEvent();
  data.Phase(TWebPhase::Measuring);
  data.Settle();
  std::string got = data.EventsAfter(seen, 10s);
  EXPECT_TRUE(Has(got, "event: state\ndata: {") && Has(got, R"("phase":"measuring")")) << got;
  EXPECT_EQ(seen, data.LastEvent());
  const double x = kNoon, y = 21.5;
  data.Points(4, &x, &y, 0, 1);
  data.Settle();
  got = data.EventsAfter(seen, 10s);
  EXPECT_TRUE(Has(got, "event: point\ndata: {\"channel\":4,\"tMs\":")) << got;
  EXPECT_TRUE(Has(got, ",\"y\":21.5}\n\n")) << got;
  // find and rfind agree only when exactly one point event came back.
  EXPECT_EQ(got.find("event: point"), got.rfind("event: point")) << got;
  // With no wait and nothing new, EventsAfter returns an empty string.
  EXPECT_EQ(data.EventsAfter(seen, 0ms), "") << "nothing is given twice";
}

TEST(Events, AWaitingClientWakesOnAChangeAndOnStop) {
  TWebData data;
  std::uint64_t seen = data.LastEvent();
  std::string got;
  // A 60 s wait: join returns early only if AlarmShown wakes the waiting call.
  std::thread client([&] { got = data.EventsAfter(seen, 60s); });
  data.AlarmShown(true);  // the client may wait already or not yet: either way it gets this
  client.join();
  EXPECT_TRUE(Has(got, R"("alarm":true)")) << got;

  std::uint64_t seen2 = data.LastEvent();
  std::string stopped = "not returned";
  std::thread waiter([&] { stopped = data.EventsAfter(seen2, 600s); });
  data.Stop();
  waiter.join();  // would take ten minutes if Stop did not wake it
  EXPECT_EQ(stopped, "");
  // After Stop, even a new call returns at once instead of waiting.
  EXPECT_EQ(data.EventsAfter(seen2, 600s), "") << "Stop is for good";
}

// Adds kKept + 11 point events, so the oldest ones after slow's cursor drop out of the ring. The
// client then gets a single reset and its cursor jumps to the newest event.
TEST(Events, AClientBehindTheRingGetsAResetAndGoesOnFromTheNewest) {
  TEventLog log;
  std::uint64_t slow = log.Last();
  log.Add("point", "{\"n\":0}");
  for (std::size_t i = 1; i <= TEventLog::kKept + 10; ++i)
    log.Add("point", "{\"n\":" + std::to_string(i) + "}");
  EXPECT_EQ(log.After(slow, 0ms), "event: reset\ndata: {}\n\n");
  EXPECT_EQ(slow, log.Last());
  log.Add("state", "{}");
  EXPECT_EQ(log.After(slow, 0ms), "event: state\ndata: {}\n\n") << "after the reset it goes on";
  // One just inside the ring gets every kept event in order.
  std::uint64_t edge = log.Last() - TEventLog::kKept;
  const std::string all = log.After(edge, 0ms);
  EXPECT_EQ(all.rfind("event: point\ndata: {\"n\":12}\n\n", 0), 0u) << all.substr(0, 80);
  EXPECT_TRUE(Has(all, "{\"n\":4106}\n\nevent: state"));
}

// LinesCleared, points and Origin stand for opening a log. The loop drains every event up to
// LastEvent without waiting. The expected outcome is a reset and no point events.
TEST(Events, OpeningALogResetsClientsAndSendsNoPointEvents) {
  TWebData data;
  std::uint64_t seen = data.LastEvent();
  data.LinesCleared();
  std::vector<double> xs{0.1, 0.2, 0.3}, ys{1, 2, 3};
  data.Points(1, xs.data(), ys.data(), sizeof(double), xs.size());
  data.Origin(45356.0);
  data.Settle();
  std::string got;
  while (seen != data.LastEvent()) got += data.EventsAfter(seen, 0ms);
  EXPECT_TRUE(Has(got, "event: reset\n"));
  EXPECT_FALSE(Has(got, "event: point\n")) << got;
}

}  // namespace
