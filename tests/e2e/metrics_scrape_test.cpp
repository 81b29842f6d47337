// A real Prometheus server scrapes /metrics of the program while it measures against the simulator,
// and its query API gives back each channel's temperature, sign included, under the channel's name.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>

#include "measuring_fixture.h"
#include "support/prometheus.h"
#include "web/web_server.h"

namespace {

// channel number -> (name label, value) of every series a query returned
std::map<int, std::pair<QString, QString>> ByChannel(const QJsonArray& result) {
  std::map<int, std::pair<QString, QString>> seen;
  for (const QJsonValue& series : result) {
    const QJsonObject labels = series[QStringLiteral("metric")].toObject();
    seen[labels[QStringLiteral("channel")].toString().toInt()] = {
        labels[QStringLiteral("name")].toString(),
        series[QStringLiteral("value")].toArray().at(1).toString()};
  }
  return seen;
}

std::string Describe(const std::map<int, std::pair<QString, QString>>& seen) {
  std::string text = "scraped:";
  for (const auto& [channel, labelValue] : seen)
    text += " " + std::to_string(channel) + "=" + labelValue.first.toStdString() + ":" +
            labelValue.second.toStdString();
  return text + "\n";
}

}  // namespace

TEST_F(MeasuringTest, PrometheusScrapesEachChannelsTemperatureUnderItsName) {
  // On loopback, any free port, with a token as a view open to the network needs one: Prometheus
  // sends it as its scrape configuration in the README says.
  program_.Web.Enabled = true;
  program_.Web.Token = "kiln-7f3a";
  TSettings settings = Channels(3);
  settings.ChannelName[1] = QString::fromUtf8("Piec górny");
  StartWith({"--channel", "1=const:-12.5", "--channel", "2=const:1234.5", "--channel", "3=const:20"},
            settings);
  ASSERT_TRUE(program_.WebServer);

  QTemporaryDir dir;
  TPrometheus prometheus(dir.path(), program_.WebServer->Port(), 250, QStringLiteral("kiln-7f3a"));
  ASSERT_TRUE(prometheus.WaitReady(120000)) << prometheus.Log().toStdString();
  ASSERT_TRUE(Connect());
  Press();  // Measure
  ASSERT_TRUE(WaitForRows(1));

  const std::map<int, std::pair<QString, QString>> expected{
      {1, {QString::fromUtf8("Piec górny"), QStringLiteral("-12.5")}},
      {2, {settings.ChannelName[2], QStringLiteral("1234.5")}},
      {3, {settings.ChannelName[3], QStringLiteral("20")}}};
  std::map<int, std::pair<QString, QString>> seen;
  // Prometheus scrapes on its own schedule: wait for a scrape that came after the first row.
  EXPECT_TRUE(WaitUntil(
      [&] {
        seen = ByChannel(prometheus.Query("thermolog_temperature_celsius"));
        return seen == expected;
      },
      120000))
      << Describe(seen) << prometheus.LastError().toStdString() << "\n"
      << prometheus.Log().toStdString();
  const QJsonArray phase = prometheus.Query("thermolog_run_phase == 1");
  ASSERT_EQ(phase.size(), 1);
  EXPECT_EQ(phase[0][QStringLiteral("metric")][QStringLiteral("phase")].toString(),
            QStringLiteral("measuring"));
}
