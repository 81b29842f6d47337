#pragma once

#include <string>

#include "frame/logger_state.h"

// The serial transport: the only code that touches the instruments' port. Every operation works on
// the port in `PortHandle` of the given state and runs synchronously on the calling thread; one
// thread at a time uses a state's port.
//
// Descriptors: `PortHandle` holds the file descriptor of the port (always >= 3, so it never looks like
// kNoPort or kInvalidPort). The transport keeps its own list of the descriptors it opened and has not
// closed, each with the state that owns it, and every operation first checks that `PortHandle` is in
// that list for this state. A closed port keeps its number in `PortHandle`, but once closed that
// number is dropped from the list, so when the process later reuses the number for an unrelated file,
// operations refuse it instead of writing to that file.

enum class TSendResult {
  Sent,      // the whole command was written and has left the port
  Failed,    // not sent: no open port, or the port kept refusing within the bound
  Vanished,  // not sent: the device went away (unplugged adapter, closed pseudo-terminal)
};

// Bound of SendCommand on a failing port: at most kSendAttempts attempts, with a pause of
// kSendRetryPauseMs (through the program clock) between them, and never past kSendBoundMs of real time.
inline constexpr int kSendAttempts = 3;
inline constexpr int kSendRetryPauseMs = 50;
inline constexpr int kSendBoundMs = 2000;

// Opens the device of port n (DeviceForPort) exclusively and gives it the instruments' line settings:
// 2400 baud, 8 data bits, no parity, 1 stop bit, raw, no hardware or software flow control, DTR and
// RTS off. A port without a device, a device that cannot be opened, that is no terminal, or that is
// held by this program or another one (flock), leaves kInvalidPort in `PortHandle`; nothing else.
void OpenPort(TLoggerState& state, int n);

// Writes the first `length` bytes of `CommandBuffer` (clamped to 0..65), then waits until they have
// left the port (tcdrain). True when every byte was written and the wait succeeded.
bool WriteCommand(TLoggerState& state, int length);

// Sends the text of `CommandBuffer` (the bytes before its first zero; the zero is never sent and
// nothing is added): waits for earlier output to leave, writes, waits again. A failed attempt is
// repeated within the bound above. Returns at once with Failed when the state has no open port.
TSendResult SendCommand(TLoggerState& state);

// Takes what has already arrived, never waits: with nothing waiting returns false and leaves
// `ReplyBuffer` untouched; else reads min(max, waiting, 65) bytes into the start of `ReplyBuffer` and
// returns true whatever the read reports. No terminator is written; bytes behind keep their contents;
// bytes beyond 65 stay for the next call. Line errors need no clearing on POSIX: the driver reports
// none through this path and a received byte with an error is simply delivered (or dropped).
bool ReadAvailable(TLoggerState& state, int max);

// Closes the port of `PortHandle` (releasing its lock). `PortHandle` keeps its value; every later
// operation on it fails cleanly. Nothing happens when that port is not open.
void ClosePort(TLoggerState& state);

// Closes every port this transport still holds open for the state, also ones an OpenPort of a later
// number left behind (OpenPort does not close the state's earlier port). `PortHandle` keeps its value.
void CloseAllPorts(TLoggerState& state);

// True while `PortHandle` is a port that this transport opened for this state and has not closed.
bool PortIsOpen(const TLoggerState& state);

// True when the open port's device has gone away (hang-up: the adapter was unplugged, the
// pseudo-terminal's other side closed). Does not wait. False when no port is open.
bool PortVanished(const TLoggerState& state);

// Closes the state's port if it is still open and opens the device path of the latest successful
// OpenPort again, with the same settings (the resolver is not asked again, so a link that now points
// to a new device is followed). True when the port is open again; else `PortHandle` is kInvalidPort.
bool ReopenPort(TLoggerState& state);

// The device path and port number of the state's latest successful OpenPort ("" and 0 when it never
// succeeded).
std::string OpenDevicePath(const TLoggerState& state);
int OpenPortNumber(const TLoggerState& state);

// The system's text of the latest failure on the state's port ("" when none), for messages.
std::string LastPortError(const TLoggerState& state);
