#include "files/log_replay_ahead.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// About 5 MB of rows: enough to carry either side over the other's slower stretches (with only a
// few runs in flight each kept waiting for the other in turn, and a long replay took a third
// longer), little beside the chart's own memory.
constexpr std::size_t kRunsInFlight = 32;

// What the reader hands over, in order: the start (begin), runs, and the end (no run).
struct TMessage {
  bool Begin = false;
  std::unique_ptr<TReplayRun> Run;
};

// The hand-over between the reader and the receiver, bounded so that a fast reader does not hold
// the whole file in memory. One mutex guards both lists: both threads take from and put into them.
class TRunQueue {
 public:
  void Put(TMessage message) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return ready_.size() < kRunsInFlight; });
    ready_.push_back(std::move(message));
    filled_.notify_one();
  }
  TMessage Take() {
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [this] { return !ready_.empty(); });
    TMessage message = std::move(ready_.front());
    ready_.pop_front();
    room_.notify_one();
    return message;
  }
  // Used runs go back to the reader, so runs are allocated only while the queue fills up.
  void GiveBack(std::unique_ptr<TReplayRun> run) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(run));
  }
  std::unique_ptr<TReplayRun> Spare() {
    std::unique_ptr<TReplayRun> run;
    {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        run = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!run) run = NewReplayRun();
    run->Rows = 0;
    return run;
  }

 private:
  std::mutex mutex_;
  std::condition_variable room_;
  std::condition_variable filled_;
  std::deque<TMessage> ready_;
  std::deque<std::unique_ptr<TReplayRun>> spare_;
};

}  // namespace

TReplayResult ReplayLogFileAhead(const QString& path, const std::function<void()>& begin,
                                 const TReplayRunSink& sink) {
  TRunQueue queue;
  TReplayResult result;
  // The reader waits for nothing but room in the queue, which the loop below always makes, so the
  // join cannot hang.
  std::thread reader([&] {
    result = ReplayLogFileInRuns(
        path,
        [&] {
          queue.Put({true, nullptr});
        },
        [&](std::unique_ptr<TReplayRun>& run) {
          queue.Put({false, std::move(run)});
          run = queue.Spare();
        });
    queue.Put({false, nullptr});
  });
  for (;;) {
    TMessage message = queue.Take();
    if (message.Begin) {
      if (begin) begin();
      continue;
    }
    if (!message.Run) break;
    if (sink) sink(*message.Run);
    queue.GiveBack(std::move(message.Run));
  }
  reader.join();  // the result is complete only now
  return result;
}
