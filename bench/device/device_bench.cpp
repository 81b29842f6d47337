// CPU cost of the transport's calls on a real pseudo-terminal, and of trying a port that has no
// device (the scan does that for up to a thousand numbers).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "device/commands.h"
#include "device/port_resolver.h"
#include "device/serial_port.h"

namespace {

struct TPty {
  TPty() {
    termios raw{};
    ::cfmakeraw(&raw);
    ::openpty(&Master, &Slave, nullptr, &raw, nullptr);
    Device = ::ptsname(Master);
  }
  ~TPty() {
    ::close(Master);
    ::close(Slave);
  }
  int Master = -1;
  int Slave = -1;
  std::string Device;
};

// One exchange: the 9-byte command goes out, the meter's reply is taken. The wait for the reply to
// cross the pseudo-terminal is a blocking poll, so it costs no CPU time.
void BM_SendCommandAndReadAvailable(benchmark::State& bench) {
  TPty pty;
  TPortState state([&](int) { return pty.Device; });
  OpenPort(state, 1);
  if (!PortIsOpen(state)) bench.SkipWithError("cannot open the pseudo-terminal");
  const char reply[] = "+0023.5\r";
  char line[64];
  for (auto _ : bench) {
    [[maybe_unused]] ssize_t n = ::write(pty.Master, reply, sizeof reply - 1);
    PutCommand(state, kAlarmOffCommand);
    if (SendCommand(state) != TSendResult::Sent) bench.SkipWithError("send failed");
    pollfd p{state.Port.Handle(), POLLIN, 0};
    ::poll(&p, 1, 1000);
    benchmark::DoNotOptimize(ReadAvailable(state, kBufferSize));
    n = ::read(pty.Master, line, sizeof line);  // what the meter received
  }
  ClosePort(state);
}
BENCHMARK(BM_SendCommandAndReadAvailable);

void BM_ReadAvailableNothingWaiting(benchmark::State& bench) {
  TPty pty;
  TPortState state([&](int) { return pty.Device; });
  OpenPort(state, 1);
  for (auto _ : bench) benchmark::DoNotOptimize(ReadAvailable(state, kBufferSize));
  ClosePort(state);
}
BENCHMARK(BM_ReadAvailableNothingWaiting);

// Open, query, read and close a port number without a device: range(0) 0 = no device named,
// 1 = a device path that does not exist. Every step must fail at once.
void BM_OpenQueryCloseMissingPort(benchmark::State& bench) {
  const std::string path = bench.range(0) ? "/dev/thermolog-no-such-tty" : "";
  TPortState state([&](int) { return path; });
  for (auto _ : bench) {
    OpenPort(state, 1);
    PutCommand(state, kIdentifyCommand);
    benchmark::DoNotOptimize(SendCommand(state));
    benchmark::DoNotOptimize(ReadAvailable(state, kBufferSize));
    ClosePort(state);
  }
}
BENCHMARK(BM_OpenQueryCloseMissingPort)->Arg(0)->Arg(1);

// Open and close a real pseudo-terminal with the full line set-up (what a scan pays per found port).
void BM_OpenCloseRealPort(benchmark::State& bench) {
  TPty pty;
  TPortState state([&](int) { return pty.Device; });
  for (auto _ : bench) {
    OpenPort(state, 1);
    ClosePort(state);
  }
}
BENCHMARK(BM_OpenCloseRealPort);

}  // namespace

BENCHMARK_MAIN();
