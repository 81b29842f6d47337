/*
 * Runs a dbus-daemon of its own, from a configuration written into a temporary folder, and hands
 * out named connections to it. The notification service is registered on one of those connections
 * and records every Notify call it gets. The constructor blocks until the daemon prints its
 * address; on any failure the address stays empty, so Ready() reports false. The destructor
 * disconnects every connection made by Connect before stopping the daemon.
 */
#include "private_bus.h"

#include <QDBusMessage>
#include <QFile>

// The object is exported first and the name claimed second; if the export is refused, the && means
// the name is never requested.
bool TNotificationService::Serve(QDBusConnection bus) {
  return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                            QDBusConnection::ExportAllSlots) &&
         bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint TNotificationService::Notify(const QString& app, uint, const QString& icon, const QString& summary,
                                  const QString& body, const QStringList&, const QVariantMap& hints, int) {
  Received.push_back({app, summary, body, icon, hints.value(QStringLiteral("urgency")),
                      hints.value(QStringLiteral("desktop-entry")).toString()});
  // The id returned is the count of calls so far, so the first notice gets 1 and the second gets
  // 2.
  return uint(Received.size());
}

TPrivateBus::TPrivateBus() {
  // When the folder or the file cannot be made, no daemon starts and address_ stays empty.
  if (!dir_.isValid()) return;
  // A configuration of its own: the session bus's would start services installed on the machine.
  const QString config = dir_.filePath(QStringLiteral("bus.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(
      QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
          .arg(dir_.filePath(QStringLiteral("bus")))
          .toUtf8());
  file.close();
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                 QStringLiteral("--nofork")});
  // The daemon prints its address once it listens; the bound only ends a test whose daemon broke.
  while (!daemon_.canReadLine() && daemon_.waitForReadyRead(30000)) {
  }
  // Only the first printed line is taken as the address; trimmed() drops its newline.
  if (daemon_.canReadLine()) address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  output_ = QString::fromUtf8(daemon_.readAllStandardError());
}

TPrivateBus::~TPrivateBus() {
  // Each name recorded by Connect is disconnected, so no connection outlives the daemon.
  for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
  if (daemon_.state() != QProcess::NotRunning) {
    daemon_.terminate();
    daemon_.waitForFinished(10000);
  }
}

QDBusConnection TPrivateBus::Connect() {
  static int made = 0;  // connection names are the process's, and a test may make several
  const QString name = QStringLiteral("thermolog-test-bus-%1").arg(++made);
  connections_ << name;
  return QDBusConnection::connectToBus(address_, name);
}
