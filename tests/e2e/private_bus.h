#pragma once

// A D-Bus bus of the test's own (dbus-daemon in a temporary folder, nothing activated on demand)
// and a desktop notification service on it that records every call.

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <vector>

struct TReceivedNotice {
  QString App;
  QString Summary;
  QString Body;
  QString Icon;
  QVariant Urgency;  // the hint as it arrived
  QString DesktopEntry;
};

class TNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // Registers the service on `bus`; false when the bus refused.
  bool Serve(QDBusConnection bus);

  std::vector<TReceivedNotice> Received;

 public slots:
  uint Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeoutMs);
};

class TPrivateBus {
 public:
  TPrivateBus();  // starts the daemon and waits for its address
  ~TPrivateBus();
  TPrivateBus(const TPrivateBus&) = delete;
  TPrivateBus& operator=(const TPrivateBus&) = delete;

  bool Ready() const { return !address_.isEmpty(); }
  QString Output() const { return output_; }

  // A new connection to the bus, disconnected again by the destructor.
  QDBusConnection Connect();

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  QString output_;
  QStringList connections_;
};
