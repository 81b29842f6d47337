#include "web/event_log.h"

void TEventLog::Add(const char* kind, const std::string& data) {
  std::string block;
  block.reserve(data.size() + 32);
  block.append("event: ").append(kind).append("\ndata: ").append(data).append("\n\n");
  {
    std::lock_guard lock(mutex_);  // only for the append: clients copy under it, never wait holding it
    ring_.push_back(std::move(block));
    if (ring_.size() > kKept) ring_.pop_front();
    ++last_;
  }
  added_.notify_all();
}

std::string TEventLog::After(std::uint64_t& seen, std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  added_.wait_for(lock, wait, [&] { return stopped_ || last_ != seen; });
  if (stopped_ || last_ == seen) return {};
  const std::uint64_t oldest = last_ - ring_.size() + 1;
  if (seen + 1 < oldest || seen > last_) {
    // Fell behind the ring (or counts from another run of the log): start again from the newest.
    seen = last_;
    return "event: reset\ndata: {}\n\n";
  }
  std::string out;
  for (std::uint64_t n = seen + 1; n <= last_; ++n) out += ring_[n - oldest];
  seen = last_;
  return out;
}

std::uint64_t TEventLog::Last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

void TEventLog::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  added_.notify_all();
}
