#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

// How promptly the user-interface thread answers. A timer due every 20 ms notes how late each of its
// turns comes: what a user feels. On a busy or virtual machine part of that is not the program's:
//  - the time the thread was ready to run but waited for a processor (the kernel's run-queue wait,
//    /proc/thread-self/schedstat), which other processes on a loaded machine take;
//  - stalls of the machine itself (a virtual processor not running), seen by a control thread that
//    does nothing but wait 20 ms at a time: its lateness that is no run-queue wait of its own.
// What is left of a turn's lateness is the program's own: processor time it spent on the thread
// (a redraw, a handler) and time the thread slept beyond its timer (a lock, a file, a wait for the
// measurement thread). That is what the window's promptness is judged by.
class TLatencyProbe {
 public:
  static constexpr int kPeriodMs = 20;

  struct TFigures {
    std::size_t Turns = 0;
    double MaxLateMs = 0;  // as felt, the machine's share included
    double P99LateMs = 0;
    double MaxOwnMs = 0;  // the program's own share of a turn's lateness
    // That share split: the thread working on a processor (grows on a slower processor) and the
    // thread waiting on something of its own (a lock, a file, a sleep; the processor's speed aside).
    double MaxOwnBusyMs = 0;
    double MaxOwnBlockedMs = 0;
    double MaxBusyMs = 0;   // processor time of the thread between two turns
    double MaxQueueMs = 0;  // run-queue wait of the thread between two turns
    double MaxStallMs = 0;  // the control thread's lateness beyond its own run-queue wait
  };

  TLatencyProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { turns_.push_back(Take(uiStats_)); });
    uiStats_ = ThreadStats::Open(-1);
    turns_.push_back(Take(uiStats_));
    timer_.start(kPeriodMs);
    started_ = true;
    control_ = std::thread([this] {
      ThreadStats stats = ThreadStats::Open(static_cast<pid_t>(::syscall(SYS_gettid)));
      controlTurns_.push_back(Take(stats));
      while (!stop_.load()) {
        ::poll(nullptr, 0, kPeriodMs);
        controlTurns_.push_back(Take(stats));
      }
      ::close(stats.Fd);
    });
  }
  ~TLatencyProbe() { Stop(); }
  TLatencyProbe(const TLatencyProbe&) = delete;
  TLatencyProbe& operator=(const TLatencyProbe&) = delete;

  void Stop() {
    if (!started_) return;
    started_ = false;
    timer_.stop();
    stop_ = true;
    control_.join();
    ::close(uiStats_.Fd);
  }

  // After Stop.
  TFigures Figures() const {
    TFigures f;
    std::vector<double> late;
    std::size_t c = 1;  // the first control turn that may overlap the turn at hand
    for (std::size_t i = 1; i < turns_.size(); ++i) {
      const TSample& from = turns_[i - 1];
      const TSample& to = turns_[i];
      const double lateMs = std::max(0.0, Ms(to.Ns - from.Ns) - kPeriodMs);
      const double busyMs = Ms(to.RunNs - from.RunNs);
      const double queueMs = Ms(to.WaitNs - from.WaitNs);
      // The machine's worst stall while this turn was due, seen by the control thread.
      while (c < controlTurns_.size() && controlTurns_[c].Ns <= from.Ns) ++c;
      double stallMs = 0;
      for (std::size_t j = c; j < controlTurns_.size() && controlTurns_[j - 1].Ns < to.Ns; ++j)
        stallMs = std::max(stallMs, ControlStallMs(j));
      late.push_back(lateMs);
      f.MaxLateMs = std::max(f.MaxLateMs, lateMs);
      f.MaxBusyMs = std::max(f.MaxBusyMs, busyMs);
      f.MaxQueueMs = std::max(f.MaxQueueMs, queueMs);
      const double ownMs = lateMs - queueMs - stallMs;
      f.MaxOwnMs = std::max(f.MaxOwnMs, ownMs);
      f.MaxOwnBusyMs = std::max(f.MaxOwnBusyMs, std::min(ownMs, busyMs));
      f.MaxOwnBlockedMs = std::max(f.MaxOwnBlockedMs, ownMs - busyMs);
    }
    for (std::size_t j = 1; j < controlTurns_.size(); ++j)
      f.MaxStallMs = std::max(f.MaxStallMs, ControlStallMs(j));
    f.Turns = late.size();
    if (!late.empty()) {
      std::sort(late.begin(), late.end());
      f.P99LateMs = late[std::min(late.size() - 1, late.size() * 99 / 100)];
    }
    return f;
  }

 private:
  struct TSample {
    std::int64_t Ns = 0;      // monotonic clock
    std::int64_t RunNs = 0;   // the thread's processor time so far
    std::int64_t WaitNs = 0;  // the thread's run-queue wait so far
  };
  struct ThreadStats {
    int Fd = -1;
    static ThreadStats Open(pid_t tid) {
      const std::string path = tid < 0 ? std::string("/proc/thread-self/schedstat")
                                       : "/proc/self/task/" + std::to_string(tid) + "/schedstat";
      return {::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    }
  };

  static double Ms(std::int64_t ns) { return double(ns) / 1e6; }

  static TSample Take(const ThreadStats& stats) {
    TSample s;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    s.Ns = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    // "run-time run-queue-wait time-slices", in nanoseconds; read anew from its start every time.
    char text[128] = {};
    if (stats.Fd >= 0 && ::pread(stats.Fd, text, sizeof text - 1, 0) > 0) {
      long long run = 0, wait = 0;
      if (std::sscanf(text, "%lld %lld", &run, &wait) == 2) {
        s.RunNs = run;
        s.WaitNs = wait;
      }
    }
    return s;
  }

  double ControlStallMs(std::size_t j) const {
    const TSample& from = controlTurns_[j - 1];
    const TSample& to = controlTurns_[j];
    return std::max(0.0, Ms(to.Ns - from.Ns) - kPeriodMs - Ms(to.WaitNs - from.WaitNs));
  }

  QTimer timer_;
  bool started_ = false;
  ThreadStats uiStats_;
  std::vector<TSample> turns_;         // the user-interface thread's alone
  std::atomic<bool> stop_{false};      // set by the user-interface thread, read by the control thread
  std::vector<TSample> controlTurns_;  // the control thread's alone until it is joined
  std::thread control_;
};
