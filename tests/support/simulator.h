#pragma once

// Runs thermolog-sim as a child process for a test: its link in a temporary folder, its command
// record read back, the unplug and replug signals, and a clean stop in the destructor.

#include <sys/types.h>

#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

struct TSimRecord {
  double Ms = 0.0;      // milliseconds since the simulator started
  std::string Command;  // as recorded: "\r" for CR and so on (see thermolog-sim --help)
  std::string Fault;    // "silent", "late" or "garbage" when --faults changed the reply, else ""
};

class TSimulator {
 public:
  // Starts thermolog-sim with `args` plus --link and --record, and waits until it is ready.
  // `linkPath` "" puts the link at <temporary folder>/COM1.
  explicit TSimulator(std::vector<std::string> args, std::string linkPath = {});
  ~TSimulator();
  TSimulator(const TSimulator&) = delete;
  TSimulator& operator=(const TSimulator&) = delete;

  bool Ready() const { return ready_; }
  const std::string& LinkPath() const { return link_; }
  const std::string& RecordPath() const { return record_; }
  const std::string& Device() const { return device_; }  // the pseudo-terminal now behind the link
  std::string Output() const { return output_; }         // everything it printed on standard error

  // Every command recorded so far.
  std::vector<TSimRecord> Records() const;
  std::vector<std::string> Commands() const;
  // Waits (on file events, without spinning) until at least `count` commands are recorded.
  bool WaitForRecords(size_t count, int timeoutMs = 5000) const;

  // SIGUSR1: the pseudo-terminal is closed and the link removed. SIGUSR2: a new one at the same
  // link. Each waits for the simulator to confirm.
  bool Unplug(int timeoutMs = 5000);
  bool Replug(int timeoutMs = 5000);

  // SIGTERM and wait; true when it ended with status 0. The destructor does the same.
  bool Stop(int timeoutMs = 5000);

 private:
  bool WaitForLine(const std::string& prefix, int timeoutMs, std::string* line);

  QTemporaryDir dir_;
  std::string link_;
  std::string record_;
  std::string device_;
  std::string output_;
  size_t consumed_ = 0;  // of output_, by WaitForLine
  pid_t pid_ = -1;
  int errFd_ = -1;  // read end of the child's standard error
  bool ready_ = false;
};

// A resolver that names `device` for port `port` and nothing for every other number.
std::function<std::string(int)> SingleDeviceResolver(int port, std::string device);
