/*
 * Turns what the run reports into calls on the web view's data: each listener call converts its
 * phase or alarm level to the web's own enum where needed and passes the rest through unchanged.
 * Attach registers with the program's watch once and pushes the state already on screen, so a web
 * view opened mid-run starts complete. Calls that may come with a new marker state (points,
 * origin, phase, values, rows) also call FollowMarkers, which feeds the markers only when their
 * value has moved since the last feed.
 */
#include "ui/web_listener.h"

#include "ui/chart/chart.h"
#include "ui/main_window.h"
#include "ui/measuring.h"
#include "ui/startup.h"
#include "web/web_data.h"

namespace {

// Maps each run phase to the web phase of the same name; Replayed breaks out so that the return
// after the switch covers it and any value not listed.
TWebPhase WebPhase(TRunPhase phase) {
  switch (phase) {
    case TRunPhase::Idle:
      return TWebPhase::Idle;
    case TRunPhase::Scanning:
      return TWebPhase::Scanning;
    case TRunPhase::Connected:
      return TWebPhase::Connected;
    case TRunPhase::Measuring:
      return TWebPhase::Measuring;
    case TRunPhase::Suspended:
      return TWebPhase::Suspended;
    case TRunPhase::Replayed:
      break;
  }
  return TWebPhase::Replayed;
}

// Inside, and any level not listed, fall through to the return after the switch.
TWebLevel WebLevel(TAlarmLevel level) {
  switch (level) {
    case TAlarmLevel::High:
      return TWebLevel::High;
    case TAlarmLevel::Low:
      return TWebLevel::Low;
    case TAlarmLevel::Inside:
      break;
  }
  return TWebLevel::Inside;
}

}  // namespace

TWebListener::TWebListener(TProgram& program, TWebData& data) : program_(program), data_(data) {}

TWebListener::~TWebListener() {
  // Only an attached listener was added, so only it leaves the watch.
  if (attached_) program_.Watch.Remove(this);
}

void TWebListener::Attach() {
  // attached_ keeps a repeated Attach from adding this twice; the feed of current state below
  // still runs each time.
  if (!attached_) program_.Watch.Add(this);
  attached_ = true;
  // Settings and origin are read from the windows, so they are fed only once both exist.
  if (program_.Form1 && program_.Form3) {
    data_.Settings(CurrentSettings(program_));
    data_.Origin(program_.Form1->Chart().ReadoutOrigin());
  }
  if (program_.Measuring) data_.Phase(WebPhase(program_.Measuring->Phase()));
  FollowMarkers();
}

void TWebListener::FollowMarkers() {
  // Atomic: the measuring pass advances it while the row is written.
  const int now = program_.State.Markers.MarkerState.load();
  // markers_ starts at -1, so the first call feeds any real state; an unchanged state is not fed
  // again.
  if (now == markers_) return;
  markers_ = now;
  data_.Markers(now);
}

void TWebListener::PointsAdded(int line, const void* x, const void* y, std::size_t stride, std::size_t n) {
  data_.Points(line, x, y, stride, n);
  FollowMarkers();
}

void TWebListener::LinesCleared() { data_.LinesCleared(); }

void TWebListener::ReadoutOriginSet(std::optional<double> origin) {
  data_.Origin(origin);
  FollowMarkers();  // Open sets the replayed log's marker state just before
}

void TWebListener::PhaseChanged(TRunPhase phase) {
  data_.Phase(WebPhase(phase));
  FollowMarkers();
}

void TWebListener::ActiveChannel(int channel) { data_.ActiveChannel(channel); }

void TWebListener::ValueShown(int channel, const QString& text) {
  data_.Value(channel, text);
  FollowMarkers();
}

void TWebListener::ReplyMissing(int channel) { data_.ReplyMissing(channel); }

void TWebListener::AlarmLevel(int channel, TAlarmLevel level) { data_.Level(channel, WebLevel(level)); }

void TWebListener::AlarmShown(bool shown) { data_.AlarmShown(shown); }

// The error text is not passed on; the web data only learns that logging failed.
void TWebListener::LogFailed(const QString&) { data_.LogFailed(); }

void TWebListener::LogRecovered() { data_.LogRecovered(); }

void TWebListener::RowsWritten(int rows) {
  data_.RowsWritten(rows);
  FollowMarkers();
}

void TWebListener::SettingsChanged(const TSettings& settings) { data_.Settings(settings); }
