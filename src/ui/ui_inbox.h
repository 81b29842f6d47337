#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

// Work handed to the user-interface thread from other threads, run there in the order it was
// posted. The work waits in a queue of our own under our own mutex and an eventfd wakes the
// window's event loop, so nothing made on another thread passes through Qt's event queue (whose
// locking the thread checker cannot see) and the hand-over is visible to it.
class TUiInbox {
 public:
  explicit TUiInbox(QObject* owner);
  ~TUiInbox();
  TUiInbox(const TUiInbox&) = delete;
  TUiInbox& operator=(const TUiInbox&) = delete;

  void Post(std::function<void()> work);  // any thread
  // Runs `step` on the user-interface thread and waits for it; false when `cancelled` turns true
  // first (the step may still run later, harmlessly).
  bool RunAndWait(std::function<void()> step, const std::function<bool()>& cancelled);

 private:
  void Drain();

  int eventFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::mutex mutex_;  // guards the queue between the posting threads and the user-interface thread
  std::deque<std::function<void()>> queue_;
};
