/*
 * Finds the port of a meter by opening each candidate number in turn, optionally waking the
 * meters, sending the identification command and testing the reply. Every pause goes through the
 * caller's Pause hook, so a false from it ends the scan as cancelled with the port closed. A miss
 * closes the port and moves on.
 */
#include "device/connect_scan.h"

#include "device/serial_port.h"

namespace {

// The program is ending in the middle of asking a port: leave nothing open.
TScanResult Stopped(TPortState& s) {
  ClosePort(s);
  TScanResult r;
  r.Cancelled = true;
  return r;
}

}  // namespace

TScanResult ScanPorts(TPortState& s, bool addressedMeters, const TScanHooks& hooks) {
  TScanResult result;
  for (int attempt = 1; attempt <= kScanAttempts; ++attempt) {
    // Attempt 256 gives port 0, 257 gives port 1 and 1023 gives 255.
    const int port = attempt % 256;
    OpenPort(s, port);
    if (!PortIsOpen(s)) continue;
    if (hooks.Trying) hooks.Trying(port);
    if (!addressedMeters) {
      PutCommand(s, kWakeUpCommand);
      if (!hooks.Pause(kWakeUpPauseBeforeMs)) return Stopped(s);
      SendCommand(s);
      if (!hooks.Pause(kWakeUpPauseAfterMs)) return Stopped(s);
    }
    ReadAvailable(s, kBufferSize);  // whatever waits is not looked at
    PutCommand(s, kIdentifyCommand);
    SendCommand(s);
    // The filler goes in before the read because ReadAvailable writes no terminator, so bytes past
    // a short reply hold filler rather than an older reply.
    s.ReplyBuffer = IdentificationFiller();
    if (!hooks.Pause(kIdentifyPauseMs)) return Stopped(s);
    if (!ReadAvailable(s, kBufferSize) || !AcceptReply(s.ReplyBuffer)) {
      ClosePort(s);
      continue;
    }
    result.Found = true;
    result.Family = FamilyOf(s.ReplyBuffer);
    s.ReplyFix = result.Family.Fix;
    s.ReplyBuffer = FamilyNameText(result.Family);
    return result;
  }
  return result;
}
