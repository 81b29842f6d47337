#pragma once

#include <QString>
#include <array>
#include <optional>

#include "acquisition/alarm.h"

// One desktop notification: its title, its text and whether it asks to be noticed at once.
struct TNotice {
  QString Summary;
  QString Body;
  bool Critical = false;
};

// Decides which of a run's events deserve a notification, from what the window has shown: an
// alarm that begins or ends on a channel, a meter silent for three passes in a row (once until it
// answers again), a log that cannot be written. Channels are 1..9.
class TNoticeRules {
 public:
  static constexpr int kSilentPasses = 3;

  std::optional<TNotice> Value(int channel, const QString& text);
  std::optional<TNotice> Missing(int channel, const QString& name);
  std::optional<TNotice> Level(int channel, TAlarmLevel level, const QString& name);
  static TNotice LogFailed(const QString& error);

 private:
  struct TChannel {
    TAlarmLevel Level = TAlarmLevel::Inside;  // as the value field is coloured now
    QString Value;                            // the latest value text shown
    int Missing = 0;                          // passes without an answer since the last one
  };
  TChannel* At(int channel);

  std::array<TChannel, 10> channels_{};
};
