#pragma once

#include <functional>

#include "device/commands.h"

// The Connect scan: tries port numbers 1..255, then 0..255 three times (1023 attempts), and keeps
// the first port whose meter at 01 answers the identification query with an accepted reply.
struct TScanHooks {
  std::function<void(int port)> Trying;     // a port opened and is being asked
  std::function<bool(long long ms)> Pause;  // a pause; false when the scan must stop
};

struct TScanResult {
  bool Found = false;
  bool Cancelled = false;
  TFamily Family{};  // when found
};

// On success the port stays open, `ReplyFix` is the family's and `ReplyBuffer` holds
// the family's display name. Ports that do not open cost nothing; each that opens costs the pauses.
TScanResult ScanPorts(TPortState& state, bool addressedMeters, const TScanHooks& hooks);

inline constexpr int kScanAttempts = 1023;
