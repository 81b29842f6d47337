#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/port_resolver.h"
#include "frame/clock.h"

// How every reply of the identified instrument is normalised before its value is read.
enum TReplyFix { rfNone, rfInsertPoint, rfDropFirst };

inline constexpr int kBufferSize = 65;
inline constexpr int kNoPort = 0;        // no port was ever opened
inline constexpr int kInvalidPort = -1;  // the latest open failed

// One open descriptor of a port device. Closing it (the last holder letting go) also releases the
// device's lock (flock) and its exclusive mode.
struct TPortDescriptor {
  explicit TPortDescriptor(int fd) : Fd(fd) {}
  ~TPortDescriptor();
  TPortDescriptor(const TPortDescriptor&) = delete;
  TPortDescriptor& operator=(const TPortDescriptor&) = delete;
  const int Fd;
};

// The owner of the instruments' port: the open descriptor, what was opened (path and number) and the
// system's text of the latest failure. Everything it holds open is closed when it goes away.
//
// `Handle()` is the file descriptor of the open port (always >= 3, so it never looks like kNoPort
// or kInvalidPort), kNoPort before the first open and kInvalidPort after a failed one. A closed port
// keeps its number there, but the owner no longer uses it, so a number the process later gives to
// an unrelated file is never written to.
class TSerialPort {
 public:
  // `resolver` names the device of a port number (empty: the default), `clock` times the pauses.
  explicit TSerialPort(TPortResolver resolver = {}, TClock& clock = SystemClock())
      : resolver_(std::move(resolver)), clock_(clock) {}
  ~TSerialPort() = default;
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  int Handle() const { return handle_.load(); }
  std::string DeviceFor(int n) const { return DeviceForPort(resolver_, n); }
  TClock& Clock() const { return clock_; }
  // The open descriptor, held for the length of one operation (null when no port is open): a close
  // from another thread cannot free the number while a write or drain is still on it.
  std::shared_ptr<TPortDescriptor> Use() const;
  // A freshly opened descriptor of `path` (port `number`) becomes the port; the one open before
  // stays open (OpenPort does not close it) until Close or CloseAll.
  void Adopt(int fd, const std::string& path, int number);
  // The latest open failed: no port, `error` tells why.
  void Failed(const std::string& error);
  void Close();     // the port of Handle(); nothing when none is open
  void CloseAll();  // also every port an earlier open left open
  void NoteError(const std::string& error);

  std::string Path() const;  // of the latest successful open ("" when none)
  int Number() const;        // its port number (0 when none)
  std::string LastError() const;

 private:
  // The scan and measuring threads use the port while shutdown may close it; no system call that
  // can block runs under this lock.
  const TPortResolver resolver_;
  TClock& clock_;
  mutable std::mutex mutex_;
  std::atomic<int> handle_{kNoPort};  // read without the lock by whoever shows or checks the number
  std::shared_ptr<TPortDescriptor> open_;
  std::vector<std::shared_ptr<TPortDescriptor>> leftOpen_;
  std::string path_;
  int number_ = 0;
  std::string lastError_;
};

// The port part of the run-time state: the port and the bytes exchanged through it.
struct TPortState {
  explicit TPortState(TPortResolver resolver = {}, TClock& clock = SystemClock())
      : Port(std::move(resolver), clock) {}
  TSerialPort Port;
  std::array<char, kBufferSize> CommandBuffer{};
  std::array<char, kBufferSize> ReplyBuffer{};
  TReplyFix ReplyFix = rfNone;
  const char* QueryCommand = "01t?\r";
  const char* SelectCommand = "02K01\r";
};

// The serial transport: the only code that touches the instruments' port. Every operation works on
// the port of the given part and runs synchronously on the calling thread; one thread at a time
// uses a part's port.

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

// Opens the device of port n (named by the port's resolver) exclusively and gives it the instruments' line
// settings: 2400 baud, 8 data bits, no parity, 1 stop bit, raw, no hardware or software flow control, DTR and
// RTS off. A port without a device, a device that cannot be opened, that is no terminal, or that is
// held by this program or another one (flock), leaves kInvalidPort as the handle; nothing else.
void OpenPort(TPortState& state, int n);

// Writes the first `length` bytes of `CommandBuffer` (clamped to 0..65), then waits until they have
// left the port (tcdrain). True when every byte was written and the wait succeeded.
bool WriteCommand(TPortState& state, int length);

// Sends the text of `CommandBuffer` (the bytes before its first zero; the zero is never sent and
// nothing is added): waits for earlier output to leave, writes, waits again. A failed attempt is
// repeated within the bound above. Returns at once with Failed when no port is open.
TSendResult SendCommand(TPortState& state);

// Takes what has already arrived, never waits: with nothing waiting returns false and leaves
// `ReplyBuffer` untouched; else reads min(max, waiting, 65) bytes into the start of `ReplyBuffer` and
// returns true whatever the read reports. No terminator is written; bytes behind keep their contents;
// bytes beyond 65 stay for the next call. Line errors need no clearing on POSIX: the driver reports
// none through this path and a received byte with an error is simply delivered (or dropped).
bool ReadAvailable(TPortState& state, int max);

// Closes the open port (releasing its lock). The handle keeps its value; every later operation on it
// fails cleanly. Nothing happens when no port is open.
void ClosePort(TPortState& state);

// Closes every port the part still holds open, also ones an OpenPort of a later number left behind.
void CloseAllPorts(TPortState& state);

// True while a port is open.
bool PortIsOpen(const TPortState& state);

// True when the open port's device has gone away (hang-up: the adapter was unplugged, the
// pseudo-terminal's other side closed). Does not wait. False when no port is open.
bool PortVanished(const TPortState& state);

// Closes the port if it is still open and opens the device path of the latest successful OpenPort
// again, with the same settings (the resolver is not asked again, so a link that now points to a new
// device is followed). True when the port is open again; else the handle is kInvalidPort.
bool ReopenPort(TPortState& state);

// The device path and port number of the latest successful OpenPort ("" and 0 when it never
// succeeded).
std::string OpenDevicePath(const TPortState& state);
int OpenPortNumber(const TPortState& state);

// The system's text of the latest failure on the port ("" when none), for messages.
std::string LastPortError(const TPortState& state);
