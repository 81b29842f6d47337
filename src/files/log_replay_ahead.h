#pragma once

#include <QString>
#include <cstddef>
#include <functional>

#include "files/log_replay.h"

// Receives consecutive rows of a replay.
using TReplayRunSink = std::function<void(const TReplayRun& run)>;

// ReplayLogFile with the reading and parsing on a helper thread, so that the receiver (the chart,
// which stores millions of points) and the reader work side by side. `begin` and `sink` are called
// on the calling thread, in the order ReplayLogFile calls its own, and nothing is called after the
// return; the rows come in runs and the result is ReplayLogFile's.
TReplayResult ReplayLogFileAhead(const QString& path, const std::function<void()>& begin,
                                 const TReplayRunSink& sink);
