#pragma once
// Placeholder until the real TWebData arrives; the server codes against these names only.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct TSeriesQuery {
  std::optional<std::int64_t> FromMs, ToMs;
  int Width = 1000;
};

class TWebData {
 public:
  std::string StateJson() const { return "{}"; }
  std::string SeriesJson(const TSeriesQuery&) const { return "{}"; }
  std::string Metrics() const { return ""; }
  std::string EventsAfter(std::uint64_t&, std::chrono::milliseconds wait) const {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, wait, [this] { return stopped_; });
    return {};
  }
  std::uint64_t LastEvent() const { return 0; }
  void Stop() {
    std::lock_guard lock(m_);
    stopped_ = true;
    cv_.notify_all();
  }

 private:
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  bool stopped_ = false;
};
