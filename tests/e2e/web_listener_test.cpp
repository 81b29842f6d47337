/*
 * Runs a real measurement against the simulator with a TWebListener attached to the program and
 * feeding a TWebData, then reads the data's three outputs: the state JSON, the metrics text and
 * the series JSON. The listener is attached before Connect and Press, so it sees the run from its
 * first row. Parsed turns each JSON string into an object and gives an empty object when the text
 * is not one, so a bad reply shows up as failed field checks rather than a crash.
 */
#include "ui/web_listener.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "measuring_fixture.h"
#include "ui/chart/chart.h"
#include "web/local_time.h"
#include "web/web_data.h"

namespace {

QJsonObject Parsed(const std::string& json) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// The web view's data follows a real run against the simulator: values, alarm colours, the
// phase, rows written and the points at their times.
TEST_F(MeasuringTest, TheWebListenerFeedsWhatTheRunShows) {
  TSettings settings = Channels(2);
  settings.ChannelName[1] = QStringLiteral("Kiln");
  settings.ChannelName[2] = QStringLiteral("Hot zone");
  settings.LineShown[1] = settings.LineShown[2] = true;
  // Channel 2 reads 500 against a band of 0 to 100 with its alarm on, so it must come out "high"
  // with the red field colour. Channel 1 has no alarm and must stay "inside".
  settings.AlarmOn[2] = true;
  settings.HighLimit[2] = QStringLiteral("100");
  settings.LowLimit[2] = QStringLiteral("0");
  StartWith({"--channel", "1=const:21.4", "--channel", "2=const:500"}, settings);
  TWebData data;
  TWebListener listener(program_, data);
  listener.Attach();
  ASSERT_TRUE(Connect());
  Press();
  ASSERT_TRUE(WaitForRows(3));
  // Settle runs before any output is read, so the data holds what the listener has handed over by
  // this point.
  data.Settle();

  const QJsonObject state = Parsed(data.StateJson());
  EXPECT_EQ(state[QStringLiteral("phase")].toString(), QStringLiteral("measuring"));
  EXPECT_TRUE(state[QStringLiteral("alarm")].toBool());
  const QJsonArray channels = state[QStringLiteral("channels")].toArray();
  ASSERT_EQ(channels.size(), 2);
  EXPECT_EQ(channels[0][QStringLiteral("value")].toString(), QStringLiteral("+0021.4"));
  EXPECT_EQ(channels[0][QStringLiteral("level")].toString(), QStringLiteral("inside"));
  EXPECT_EQ(channels[1][QStringLiteral("name")].toString(), QStringLiteral("Hot zone"));
  EXPECT_EQ(channels[1][QStringLiteral("level")].toString(), QStringLiteral("high"));
  EXPECT_EQ(channels[1][QStringLiteral("fieldColour")].toString(), QStringLiteral("#ff0000"));
  const qint64 rows = state[QStringLiteral("rowsWritten")].toInteger();
  EXPECT_GE(rows, 2);  // the third row's end may still wait in the window's queue
  // Rows counts what the log holds, so the data can lag behind it but never run ahead of it.
  EXPECT_LE(rows, Rows().size());

  // Each metric is matched with its trailing newline, so the value must be exactly 21.4 and not a
  // longer number that starts with it.
  const std::string metrics = data.Metrics();
  EXPECT_NE(metrics.find("thermolog_temperature_celsius{channel=\"1\",name=\"Kiln\"} 21.4\n"),
            std::string::npos)
      << metrics;
  EXPECT_NE(metrics.find("thermolog_channel_alarm{channel=\"2\",name=\"Hot zone\"} 1\n"), std::string::npos);

  // The first point of line 1 at the time the chart has it, in Unix milliseconds.
  const QJsonObject series = Parsed(data.SeriesJson({}));
  const QJsonArray lines = series[QStringLiteral("lines")].toArray();
  ASSERT_FALSE(lines.isEmpty());
  // The first element of the first line's columns is one point. Index 0 is its time and index 2
  // its value, as the checks below read them.
  const QJsonArray first = lines[0][QStringLiteral("columns")].toArray()[0].toArray();
  TLocalTime time;
  const TChart* chart = Find<TChart>(Form1(), "Chart1");
  // The chart keeps x in its own day-based form. TLocalTime::UnixMs converts it and llround turns
  // it into the whole millisecond the data must carry.
  EXPECT_EQ(first[0].toInteger(), std::llround(time.UnixMs(chart->Point(1, 0).x())));
  EXPECT_DOUBLE_EQ(first[2].toDouble(), 21.4);

  // Stops the run here, while the listener and the data it feeds, both declared in this scope,
  // still exist.
  program_.Measuring->Shutdown();
}

}  // namespace
