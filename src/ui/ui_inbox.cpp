#include "ui/ui_inbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <chrono>
#include <condition_variable>

TUiInbox::TUiInbox(QObject* owner) {
  eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  notifier_ = new QSocketNotifier(qintptr(eventFd_), QSocketNotifier::Read, owner);
  QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { Drain(); });
}

TUiInbox::~TUiInbox() {
  delete notifier_;
  ::close(eventFd_);
}

void TUiInbox::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(eventFd_, &one, sizeof one);
}

void TUiInbox::Drain() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = ::read(eventFd_, &count, sizeof count);
  // One at a time from the shared queue: a step that opens a modal box runs a nested event loop,
  // which drains the later steps in their order meanwhile.
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
}

bool TUiInbox::RunAndWait(std::function<void()> step, const std::function<bool()>& cancelled) {
  struct TDone {
    std::mutex Mutex;  // the step's end, seen by the waiting thread
    std::condition_variable Changed;
    bool Finished = false;
  };
  auto done = std::make_shared<TDone>();
  Post([step = std::move(step), done] {
    step();
    {
      std::lock_guard lock(done->Mutex);
      done->Finished = true;
    }
    done->Changed.notify_all();
  });
  std::unique_lock lock(done->Mutex);
  // Waits in short steps so that a shutdown never waits for an event loop that has ended.
  while (!done->Changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return done->Finished; }))
    if (cancelled()) return false;
  return true;
}
