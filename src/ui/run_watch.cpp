/*
 * Passes each run event to every registered listener, in the order they were added. Listeners are
 * held as plain pointers and not owned, so each one must be removed before it is destroyed.
 */
#include "ui/run_watch.h"

#include <algorithm>

// Nothing stops duplicates: a listener added twice gets every event twice.
void TRunWatch::Add(TRunListener* listener) { listeners_.push_back(listener); }

void TRunWatch::Remove(TRunListener* listener) {
  // Removes every copy of the pointer. A pointer that was never added leaves the list unchanged.
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// The untyped x and y, the stride and the count are passed on unchanged. Each listener reads them
// as the caller laid them out.
void TRunWatch::PointsAdded(int line, const void* x, const void* y, std::size_t stride, std::size_t n) {
  for (TRunListener* l : listeners_) l->PointsAdded(line, x, y, stride, n);
}
void TRunWatch::LinesCleared() {
  for (TRunListener* l : listeners_) l->LinesCleared();
}
void TRunWatch::PhaseChanged(TRunPhase phase) {
  for (TRunListener* l : listeners_) l->PhaseChanged(phase);
}
void TRunWatch::ActiveChannel(int channel) {
  for (TRunListener* l : listeners_) l->ActiveChannel(channel);
}
void TRunWatch::ValueShown(int channel, const QString& text) {
  for (TRunListener* l : listeners_) l->ValueShown(channel, text);
}
void TRunWatch::ReplyMissing(int channel) {
  for (TRunListener* l : listeners_) l->ReplyMissing(channel);
}
void TRunWatch::AlarmLevel(int channel, TAlarmLevel level) {
  for (TRunListener* l : listeners_) l->AlarmLevel(channel, level);
}
void TRunWatch::AlarmShown(bool shown) {
  for (TRunListener* l : listeners_) l->AlarmShown(shown);
}
void TRunWatch::LogFailed(const QString& error) {
  for (TRunListener* l : listeners_) l->LogFailed(error);
}
void TRunWatch::LogRecovered() {
  for (TRunListener* l : listeners_) l->LogRecovered();
}
void TRunWatch::RowsWritten(int rows) {
  for (TRunListener* l : listeners_) l->RowsWritten(rows);
}
// Each listener receives the same settings object by reference.
void TRunWatch::SettingsChanged(const TSettings& settings) {
  for (TRunListener* l : listeners_) l->SettingsChanged(settings);
}
// An empty origin is passed on as it is, so listeners can tell when a read-out origin has been
// cleared.
void TRunWatch::ReadoutOriginSet(std::optional<double> origin) {
  for (TRunListener* l : listeners_) l->ReadoutOriginSet(origin);
}
