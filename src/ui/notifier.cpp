#include "ui/notifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

std::optional<QDBusConnection> SessionBus() {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
  return QDBusConnection::sessionBus();
}

TDesktopNotifier::TDesktopNotifier(QDBusConnection bus, QWidget& window, TChannelName channelName)
    : bus_(std::move(bus)), window_(&window), channelName_(std::move(channelName)) {}

void TDesktopNotifier::ValueShown(int channel, const QString& text) { Send(rules_.Value(channel, text)); }

void TDesktopNotifier::ReplyMissing(int channel) { Send(rules_.Missing(channel, channelName_(channel))); }

void TDesktopNotifier::AlarmLevel(int channel, TAlarmLevel level) {
  Send(rules_.Level(channel, level, channelName_(channel)));
}

void TDesktopNotifier::LogFailed(const QString& error) { Send(TNoticeRules::LogFailed(error)); }

void TDesktopNotifier::Send(const std::optional<TNotice>& notice) {
  if (!notice || !bus_.isConnected()) return;
  if (window_ && window_->isActiveWindow()) return;  // the window shows it to the user already
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // The program's desktop entry and icon carry its name: the desktop shows the notification with them.
  const QString program = QCoreApplication::applicationName();
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(notice->Critical ? 2 : 1)));
  hints.insert(QStringLiteral("desktop-entry"), program);
  call << program << uint(0) << program << notice->Summary << notice->Body << QStringList() << hints
       << int(-1);
  // Without waiting for the reply: the connection's own thread sends it, and a missing service only
  // costs an error reply nobody reads.
  bus_.send(call);
}
