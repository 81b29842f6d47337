#pragma once

#include <QDBusConnection>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/notices.h"
#include "ui/run_watch.h"

// The desktop session's bus, or none outside a desktop session (DBUS_SESSION_BUS_ADDRESS unset):
// then no connection is tried, so no bus daemon is started on the program's behalf.
std::optional<QDBusConnection> SessionBus();

// Tells the desktop (the freedesktop notification service on `bus`) about an alarm that begins or
// ends, a meter that stopped answering and a log that cannot be written, while `window` is not
// the active window: the user is elsewhere and would not see the window's red field or status.
// Sending never waits for the service; without one (or without a bus) nothing happens.
class TDesktopNotifier final : public TRunListener {
 public:
  using TChannelName = std::function<QString(int channel)>;
  TDesktopNotifier(QDBusConnection bus, QWidget& window, TChannelName channelName);

  void ValueShown(int channel, const QString& text) override;
  void ReplyMissing(int channel) override;
  void AlarmLevel(int channel, TAlarmLevel level) override;
  void LogFailed(const QString& error) override;

 private:
  void Send(const std::optional<TNotice>& notice);

  QDBusConnection bus_;
  QPointer<QWidget> window_;
  TChannelName channelName_;
  TNoticeRules rules_;
};
