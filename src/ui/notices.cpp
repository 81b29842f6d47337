/*
 * Turns channel events from the window into notifications, returning one only when something
 * changes. Value and Missing keep a small record for each channel. Missing and Level compare that
 * record with the new event. LogFailed always returns a notice.
 */
#include "ui/notices.h"

#include "frame/texts.h"

namespace {

// A channel left without a name in the settings is called by its number.
QString Called(int channel, const QString& name) {
  // A name made only of spaces counts as empty, so channel 4 with the name "  " is called "Channel
  // 4".
  const QString trimmed = name.trimmed();
  return trimmed.isEmpty() ? Tr("Channel %1", "Kanał %1").arg(channel) : trimmed;
}

}  // namespace

TNoticeRules::TChannel* TNoticeRules::At(int channel) {
  // Slot 0 of the ten-slot array is never used. Any channel outside 1..9 gets nullptr, so every
  // rule ignores it and returns nothing.
  return channel >= 1 && channel < int(channels_.size()) ? &channels_[channel] : nullptr;
}

// Never gives a notice. It only keeps the text that a later Level quotes and resets the silence
// count.
std::optional<TNotice> TNoticeRules::Value(int channel, const QString& text) {
  if (TChannel* c = At(channel)) {
    c->Value = text.trimmed();
    c->Missing = 0;  // an answer ends a silence
  }
  return std::nullopt;
}

std::optional<TNotice> TNoticeRules::Missing(int channel, const QString& name) {
  TChannel* c = At(channel);
  // Fires only when the count equals exactly three. Passes 1 and 2 stay quiet, pass 3 notifies,
  // and passes 4, 5 and later count on without a repeat until Value resets the count to 0.
  if (!c || ++c->Missing != kSilentPasses) return std::nullopt;
  return TNotice{Tr("No answer: %1", "Brak odpowiedzi: %1").arg(Called(channel, name)),
                 Tr("The meter has not answered for three passes in a row.",
                    "Miernik nie odpowiedział w trzech kolejnych pomiarach."),
                 true};
}

std::optional<TNotice> TNoticeRules::Level(int channel, TAlarmLevel level, const QString& name) {
  TChannel* c = At(channel);
  if (!c) return std::nullopt;
  const bool was = c->Level != TAlarmLevel::Inside;
  const bool is = level != TAlarmLevel::Inside;
  c->Level = level;
  if (was == is) return std::nullopt;  // from too high to too low the alarm goes on
  const QString called = Called(channel, name);
  // Quotes the latest text that Value kept, which is empty if no value has been shown for this
  // channel yet.
  const QString reading = Tr("Reading: %1", "Odczyt: %1").arg(c->Value);
  // An ended alarm is sent as not critical; a new one is critical.
  if (!is) return TNotice{Tr("Alarm ended: %1", "Koniec alarmu: %1").arg(called), reading, false};
  const QString summary = level == TAlarmLevel::High
                              ? Tr("Alarm: %1 too high", "Alarm: %1 – za wysoka temperatura")
                              : Tr("Alarm: %1 too low", "Alarm: %1 – za niska temperatura");
  return TNotice{summary.arg(called), reading, true};
}

TNotice TNoticeRules::LogFailed(const QString& error) {
  return TNotice{Tr("Log not written", "Plik pomiarów nie zapisany"), LogNotWrittenText(error), true};
}
