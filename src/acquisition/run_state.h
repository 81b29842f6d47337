#pragma once

#include "device/serial_port.h"
#include "frame/logger_state.h"

// The run-time state of one program run, in parts with one owner each. Each layer is given only
// the parts it works on. Who owns what, and how a part changes hands:
//
// - Port (device/serial_port.h): the port and its buffers belong to one thread at a time: the scan's
//   thread from Connect until the window's thread has joined it (ConnectFinished), then the helper
//   thread that sends the identified command and writes the header until the window's thread has
//   joined it (HeaderWritten), then the measurement thread from its start until it has been joined
//   at the end; the end closes the port after that join. Starting and joining a thread is the
//   hand-over. The port number (`Port.Handle()`) is atomic and may be read by anyone.
// - Cycle: the measurement thread's. The window's thread sets the start values before the thread
//   starts, and the row work (on the window's thread, while the measurement thread waits for it in
//   RunOnUi, whose queue orders the two) reads the values and `ChannelCount`. `ChannelCount`
//   (read by the period handlers) and `MeasureStart` (written by Measure, read by the row work) are
//   atomic because both threads touch them at any time; `Running` is atomic for the same reason.
// - Markers: `MarkerState` is atomic: the measurement thread advances it at a row's end, the
//   window's thread in the row work, on Open and on the markers button. `ProcessStart` belongs to the
//   row work alone.
// - Period: every field is atomic: the window's thread recomputes it when the period fields change,
//   the measurement thread after every pass.
// - Files: `LogFileName` is a TSharedText: the window's thread replaces it (start, Open), and Save
//   as's helper thread does, while a pass may read it; the copy holds the log lock so no pass writes
//   meanwhile. `SaveFileName` is written by Save as's helper thread only while the window's thread
//   takes no command (it shows it is busy), and read after the helper has been joined (LogSaved).
struct TRunState {
  explicit TRunState(TPortResolver resolver = {}, TClock& clock = SystemClock())
      : Port(std::move(resolver), clock) {}
  TPortState Port;
  TCycleState Cycle;
  TMarkers Markers;
  TPeriod Period;
  TLogFiles Files;
};
