#include "web/web_data.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/edition.h"
#include "points/min_max_pyramid.h"
#include "points/point_store.h"
#include "web/json_text.h"
#include "web/series_text.h"

struct TWebData::TStore {
  TWebState State;
  std::array<TPointStore, 10> Lines;  // 1..9
  double Origin = 0;
  bool Replayed = false;  // lines cleared by an Open: no live points follow in this run
  TLocalTime Time;        // the applying thread's converter
};

// What one batch of changes asks the applying thread to announce once the store is unlocked.
struct TWebData::TNotes {
  bool StateChanged = false;
  bool Reset = false;
  std::vector<std::string> Points;
};

namespace {

bool IsChannel(int k) { return k >= 1 && k <= 9; }

}  // namespace

TWebData::TWebData() : store_(std::make_unique<TStore>()) {
  const bool english = Edition().EnglishTexts;
  store_->State.Program = english ? "thermolog-en" : "thermolog-pl";
  store_->State.Language = english ? "en" : "pl";
  applier_ = std::thread([this] { ApplyLoop(); });
}

TWebData::~TWebData() {
  {
    std::lock_guard lock(inboxMutex_);
    ending_ = true;
  }
  inboxWake_.notify_all();
  applier_.join();
  events_.Stop();
}

void TWebData::Hand(TChange change) {
  {
    std::lock_guard lock(inboxMutex_);  // only for the push: the applying thread swaps the queue out
    inbox_.push_back(std::move(change));
    ++handed_;
  }
  inboxWake_.notify_one();
}

void TWebData::ApplyLoop() {
  std::vector<TChange> batch;
  for (;;) {
    {
      std::unique_lock lock(inboxMutex_);
      inboxWake_.wait(lock, [this] { return ending_ || !inbox_.empty(); });
      if (inbox_.empty()) return;  // ending, and everything handed over is applied
      batch.swap(inbox_);
    }
    TNotes notes;
    std::string state;
    {
      std::lock_guard lock(storeMutex_);  // readers wait at most for one batch
      for (TChange& change : batch) change(*store_, notes);
      if (notes.StateChanged) state = ::StateJson(store_->State);
    }
    // The event log has its own lock: clients copying events never hold up the store.
    if (notes.Reset) events_.Add("reset", "{}");
    for (const std::string& point : notes.Points) events_.Add("point", point);
    if (notes.StateChanged) events_.Add("state", state);
    {
      std::lock_guard lock(inboxMutex_);
      applied_ += batch.size();
    }
    appliedWake_.notify_all();
    batch.clear();
  }
}

void TWebData::Settle() {
  std::unique_lock lock(inboxMutex_);
  const std::uint64_t target = handed_;
  appliedWake_.wait(lock, [&] { return applied_ >= target; });
}

// ---- feeding

void TWebData::Settings(const TSettings& settings) {
  // Texts cross to the applying thread as std::string: a QString copy would share its buffer with
  // the window's, whose last release happens inside Qt where the thread checker cannot follow it.
  struct TCopy {
    int Count;
    std::array<std::string, 10> Names;
    std::array<bool, 10> Shown;
    std::array<TColor, 10> Colours;
    bool MarkersShown;
  };
  TCopy copy{std::clamp(settings.ChannelCount, 1, 9),
             {},
             settings.LineShown,
             settings.LineColour,
             settings.MarkersShown};
  for (int k = 0; k < 10; ++k) copy.Names[k] = settings.ChannelName[k].toStdString();
  Hand([copy = std::move(copy)](TStore& s, TNotes& n) {
    TWebState& w = s.State;
    w.ChannelCount = copy.Count;
    w.MarkersShown = copy.MarkersShown;
    for (int k = 1; k <= 9; ++k) {
      w.Channels[k].Name = copy.Names[k];
      w.Channels[k].Shown = copy.Shown[k];
      w.Channels[k].LineColour = copy.Colours[k];
    }
    n.StateChanged = true;
  });
}

void TWebData::Phase(TWebPhase phase) {
  Hand([phase](TStore& s, TNotes& n) {
    s.State.Phase = phase;
    n.StateChanged = true;
  });
}

void TWebData::ActiveChannel(int channel) {
  Hand([channel](TStore& s, TNotes& n) {
    s.State.ActiveChannel = channel;
    n.StateChanged = true;
  });
}

void TWebData::Value(int channel, const QString& text) {
  if (!IsChannel(channel)) return;
  Hand([channel, text = text.toStdString()](TStore& s, TNotes& n) {  // as in Settings
    s.State.Channels[channel].Value = text;
    n.StateChanged = true;
  });
}

void TWebData::ReplyMissing(int channel) {
  if (!IsChannel(channel)) return;
  Hand([channel](TStore& s, TNotes& n) {
    ++s.State.Channels[channel].MissingReplies;
    n.StateChanged = true;
  });
}

void TWebData::Level(int channel, TWebLevel level) {
  if (!IsChannel(channel)) return;
  Hand([channel, level](TStore& s, TNotes& n) {
    s.State.Channels[channel].Level = level;
    n.StateChanged = true;
  });
}

void TWebData::AlarmShown(bool shown) {
  Hand([shown](TStore& s, TNotes& n) {
    s.State.AlarmShown = shown;
    n.StateChanged = true;
  });
}

void TWebData::Markers(int markerState) {
  Hand([markerState](TStore& s, TNotes& n) {
    s.State.Markers = markerState;
    n.StateChanged = true;
  });
}

void TWebData::RowsWritten(int rows) {
  if (rows <= 0) return;
  Hand([rows](TStore& s, TNotes& n) {
    s.State.RowsWritten += std::uint64_t(rows);
    n.StateChanged = true;
  });
}

void TWebData::LogFailed() {
  Hand([](TStore& s, TNotes& n) {
    s.State.LogFailing = true;
    ++s.State.LogWriteErrors;
    n.StateChanged = true;
  });
}

void TWebData::LogRecovered() {
  Hand([](TStore& s, TNotes& n) {
    s.State.LogFailing = false;
    n.StateChanged = true;
  });
}

void TWebData::Points(int line, const void* x, const void* y, std::size_t stride, std::size_t n) {
  if (!IsChannel(line) || n == 0) return;
  // The chart's arrays stay the caller's: the points are copied into the change, as columns.
  std::vector<double> xs(n), ys(n);
  const auto* px = static_cast<const unsigned char*>(x);
  const auto* py = static_cast<const unsigned char*>(y);
  for (std::size_t i = 0; i < n; ++i) {
    xs[i] = DoubleAt(px + i * stride);
    ys[i] = DoubleAt(py + i * stride);
  }
  Hand([line, xs = std::move(xs), ys = std::move(ys)](TStore& s, TNotes& notes) {
    TPointStore& p = s.Lines[line];
    p.AddRun(reinterpret_cast<const unsigned char*>(xs.data()),
             reinterpret_cast<const unsigned char*>(ys.data()), sizeof(double), xs.size());
    if (p.Empty()) return;
    TWebState& w = s.State;
    TChannelState& c = w.Channels[line];
    c.HasTemperature = true;
    c.Temperature = p.Y(p.Size() - 1);
    const double lastMs = s.Time.UnixMs(p.MaxX() + s.Origin);
    if (!w.HasLastReading || lastMs > w.LastReadingMs) {
      w.HasLastReading = true;
      w.LastReadingMs = lastMs;
    }
    notes.StateChanged = true;
    if (s.Replayed) return;  // a replay's points reach clients through a new /api/series
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
      std::string e = "{\"channel\":";
      AppendJsonInt(e, line);
      e += ",\"tMs\":";
      AppendJsonInt(e, std::llround(s.Time.UnixMs(xs[i] + s.Origin)));
      e += ",\"y\":";
      AppendJsonNumber(e, ys[i]);
      e += '}';
      notes.Points.push_back(std::move(e));
    }
  });
}

void TWebData::LinesCleared() {
  Hand([](TStore& s, TNotes& n) {
    for (TPointStore& p : s.Lines) p.Clear();
    for (TChannelState& c : s.State.Channels) c.HasTemperature = false;
    s.State.HasLastReading = false;
    s.Replayed = true;
    n.Reset = true;
    n.StateChanged = true;
  });
}

void TWebData::Origin(std::optional<double> days) {
  Hand([origin = days.value_or(0.0)](TStore& s, TNotes& n) {
    if (origin == s.Origin) return;
    s.Origin = origin;
    // Every time shown so far moves: clients load the lines again.
    double last = -INFINITY;
    for (const TPointStore& p : s.Lines)
      if (!p.Empty()) last = std::max(last, p.MaxX());
    s.State.HasLastReading = std::isfinite(last);
    if (s.State.HasLastReading) s.State.LastReadingMs = s.Time.UnixMs(last + origin);
    n.Reset = true;
    n.StateChanged = true;
  });
}

// ---- reading

std::string TWebData::StateJson() const {
  std::lock_guard lock(storeMutex_);
  return ::StateJson(store_->State);
}

std::string TWebData::Metrics() const {
  std::lock_guard lock(storeMutex_);
  return MetricsText(store_->State);
}

std::string TWebData::SeriesJson(const TSeriesQuery& query) const {
  TLocalTime time;
  std::lock_guard lock(storeMutex_);
  const TWebState& w = store_->State;
  std::vector<TSeriesLine> lines;
  for (int k = 1; k <= 9; ++k) {
    const TPointStore& p = store_->Lines[k];
    // A shown line of a measured channel, or one a replayed log filled beyond the count.
    if (w.Channels[k].Shown && (k <= w.ChannelCount || !p.Empty()))
      lines.push_back({k, &w.Channels[k].Name, w.Channels[k].LineColour, &p});
  }
  return ::SeriesJson(lines, store_->Origin, query.FromMs, query.ToMs, query.Width, time);
}

std::string TWebData::EventsAfter(std::uint64_t& seen, std::chrono::milliseconds wait) const {
  return events_.After(seen, wait);
}

std::uint64_t TWebData::LastEvent() const { return events_.Last(); }

void TWebData::Stop() { events_.Stop(); }
