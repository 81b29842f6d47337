/*
 * Runs a Prometheus server for a test. The constructor writes prometheus.yml into the folder,
 * picks a loopback port and starts /usr/bin/prometheus, which logs to prometheus.log. port_ is set
 * only once the process has launched, so Started() gates the rest. WaitReady() polls for
 * readiness, Query() sends instant queries, and the destructor stops the process.
 */
#include "support/prometheus.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <chrono>

// Binds to loopback port 0 so the kernel picks a port, reads the port back with getsockname, then
// closes the socket, so another process may take the port first. Returns 0 when no port was found.
int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

TPrometheus::TPrometheus(const QString& dir, int targetPort, int intervalMs, const QString& bearerToken)
    : dir_(dir) {
  const QString config = QDir(dir).filePath(QStringLiteral("prometheus.yml"));
  QFile f(config);
  // Without a config file no server starts and port_ stays 0.
  if (!f.open(QIODevice::WriteOnly)) return;
  // The scrape timeout equals the interval: with the default 250, both are 250ms.
  QString yml = QStringLiteral(
                    "global:\n  scrape_interval: %1ms\n  scrape_timeout: %1ms\n"
                    "scrape_configs:\n  - job_name: thermolog\n    static_configs:\n"
                    "      - targets: ['127.0.0.1:%2']\n")
                    .arg(intervalMs)
                    .arg(targetPort);
  if (!bearerToken.isEmpty())
    yml += QStringLiteral("    authorization:\n      credentials: '%1'\n").arg(bearerToken);
  f.write(yml.toUtf8());
  f.close();

  const int port = FreeLoopbackPort();
  if (port == 0) return;
  // Standard output truncates the log and standard error appends to it, so both streams land in
  // one file.
  process_.setStandardOutputFile(QDir(dir).filePath(QStringLiteral("prometheus.log")));
  process_.setStandardErrorFile(QDir(dir).filePath(QStringLiteral("prometheus.log")), QIODevice::Append);
  process_.start(QStringLiteral("/usr/bin/prometheus"),
                 {QStringLiteral("--config.file=") + config,
                  QStringLiteral("--storage.tsdb.path=") + QDir(dir).filePath(QStringLiteral("data")),
                  QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port)});
  // This waits only for the program to launch, not for it to serve; WaitReady does that.
  if (process_.waitForStarted(30000)) port_ = port;
}

TPrometheus::~TPrometheus() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
}

bool TPrometheus::WaitReady(int waitMs) {
  if (!Started()) return false;
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(std::chrono::seconds(1));
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // Stops early when the server process exits, instead of polling until the deadline.
  while (std::chrono::steady_clock::now() < end && process_.state() == QProcess::Running) {
    if (auto r = client.Get("/-/ready"); r && r->status == 200) return true;
    QThread::msleep(50);  // a polled readiness: the server has no other way to tell
  }
  return false;
}

QJsonArray TPrometheus::Query(const std::string& promql) {
  // Cleared first so LastError() describes only this call.
  lastError_.clear();
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(std::chrono::seconds(30));
  const auto r = client.Get("/api/v1/query", httplib::Params{{"query", promql}}, httplib::Headers{});
  // A transport failure, such as a refused connection, stores httplib's error text.
  if (!r) {
    lastError_ = QString::fromStdString(httplib::to_string(r.error()));
    return {};
  }
  const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
  // A body that is not JSON gives an empty object, so it also lands here, with the raw body as the
  // error.
  if (reply.value(QStringLiteral("status")).toString() != QStringLiteral("success")) {
    lastError_ = QString::fromStdString(r->body);
    return {};
  }
  return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("result")).toArray();
}

QString TPrometheus::Log() const {
  QFile f(QDir(dir_).filePath(QStringLiteral("prometheus.log")));
  // Keeps only the last 4000 bytes; empty when the log cannot be opened.
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
}
