#pragma once

#include <QString>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame/settings.h"
#include "web/event_log.h"
#include "web/local_time.h"
#include "web/web_state.h"

class TPointStore;

struct TSeriesQuery {
  std::optional<std::int64_t> FromMs, ToMs;
  int Width = 1000;
};  // validated by the server

// What the web view serves of a run: the state, every point of the nine lines, and the events for
// /events. Fed on the user-interface thread by calls that return at once: each hands its change to
// a queue under a mutex held only for the push, and a thread of this object applies the queue to
// the store under the store's own lock, which only that thread and the server's threads take. The
// server's readers run on any thread.
class TWebData {
 public:
  TWebData();
  ~TWebData();
  TWebData(const TWebData&) = delete;
  TWebData& operator=(const TWebData&) = delete;

  // ---- feeding (user-interface thread; each returns at once)
  void Settings(const TSettings& settings);  // names, colours, shown lines, channel count
  void Phase(TWebPhase phase);
  void ActiveChannel(int channel);
  void Value(int channel, const QString& text);
  void ReplyMissing(int channel);
  void Level(int channel, TWebLevel level);
  void AlarmShown(bool shown);
  void Markers(int markerState);
  void RowsWritten(int rows);  // rows that have just reached the log file
  void LogFailed();            // an episode of failure begins
  void LogRecovered();
  // Points of chart line `line` (1..9) as TChart takes them: x in chart days from the origin.
  void Points(int line, const void* x, const void* y, std::size_t stride, std::size_t n);
  void LinesCleared();  // a log is being opened: the points that follow are replayed
  // Where the lines' x count from, in days since 1899-12-30 local time: 0 for a live run, a
  // replayed log's first day. Not dated (nullopt): counted as 0.
  void Origin(std::optional<double> days);

  // ---- reading (any thread)
  std::string StateJson() const;
  std::string SeriesJson(const TSeriesQuery& query) const;
  std::string Metrics() const;  // Prometheus text format 0.0.4
  // /events: blocks up to `wait` for events after `seen`; returns them as SSE text blocks
  // ("event: ...\ndata: ...\n\n") and sets `seen`; returns empty on timeout or when Stop() was called.
  std::string EventsAfter(std::uint64_t& seen, std::chrono::milliseconds wait) const;
  std::uint64_t LastEvent() const;  // a new client starts from here
  void Stop();                      // wakes every waiter for good

  // Waits until everything fed before the call is applied (tests and benchmarks; never the
  // user-interface thread).
  void Settle();

 private:
  struct TStore;
  struct TNotes;
  using TChange = std::function<void(TStore&, TNotes&)>;
  void Hand(TChange change);
  void ApplyLoop();

  std::mutex inboxMutex_;  // held only to push a change or to swap the queue
  std::condition_variable inboxWake_;
  std::vector<TChange> inbox_;
  std::uint64_t handed_ = 0;   // changes pushed
  std::uint64_t applied_ = 0;  // changes applied (under inboxMutex_)
  std::condition_variable appliedWake_;
  bool ending_ = false;

  mutable std::mutex storeMutex_;  // the applying thread and the readers; never the feeding thread
  std::unique_ptr<TStore> store_;
  TEventLog events_;
  std::thread applier_;  // last: starts once the rest is built
};
