#pragma once

#include <QString>
#include <cstddef>
#include <functional>

#include "files/log_replay.h"

// Receives consecutive rows of a replay.
using TReplayRunSink = std::function<void(const TReplayRun& run)>;

// Work the reader thread can do for the receiver while it waits for it: called on the reader
// thread, never at the same time as itself; returns false when there is nothing to do for now.
using TReaderSpareTime = std::function<bool()>;

// ReplayLogFile with the reading and parsing on a helper thread, so that the receiver (the chart,
// which stores millions of points) and the reader work side by side. `begin` and `sink` are called
// on the calling thread, in the order ReplayLogFile calls its own, and nothing is called after the
// return; the rows come in runs and the result is ReplayLogFile's. When the reader is ahead and
// has to wait for room, it calls `spare` first, until that returns false.
TReplayResult ReplayLogFileAhead(const QString& path, const std::function<void()>& begin,
                                 const TReplayRunSink& sink, const TReaderSpareTime& spare = {});
