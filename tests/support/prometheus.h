#pragma once

// A real Prometheus server (Debian package `prometheus`) on loopback, started by a test in a
// temporary folder, scraping one target often, asked through its HTTP query API.

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <string>

class TPrometheus {
 public:
  // Scrapes http://127.0.0.1:<targetPort><metricsPath> every `intervalMs`; `headers` are sent
  // with each scrape (an Authorization line, say). Its files and log go under `dir`.
  TPrometheus(const QString& dir, int targetPort, int intervalMs = 250, const QString& bearerToken = {});
  ~TPrometheus();
  TPrometheus(const TPrometheus&) = delete;
  TPrometheus& operator=(const TPrometheus&) = delete;

  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  // Waits until the server answers as ready, or it has ended, or `waitMs` of real time ran out.
  bool WaitReady(int waitMs);
  // The `data.result` of an instant query; empty when the query failed (see LastError()).
  QJsonArray Query(const std::string& promql);
  QString LastError() const { return lastError_; }
  QString Log() const;  // what the server wrote, for a failure message

 private:
  QString dir_;
  QProcess process_;
  int port_ = 0;
  QString lastError_;
};

// A loopback TCP port that was free a moment ago.
int FreeLoopbackPort();
