#pragma once

#include <QString>
#include <cstddef>
#include <functional>

#include "files/log_replay.h"

class TChart;

// A run of a replay's rows into the chart's nine lines, each line's points of the run at once
// (TChart::AddPoints): a long log has millions of points, which one by one would take several
// times as long.
void AddRunToChart(TChart& chart, const TReplayRun& run);

// Reads the log `path` into the chart's lines as File > Open does: the file is read on a helper
// thread, the points go into the lines here, in runs. `begin` as for ReplayLogFile.
TReplayResult ReplayLogIntoChart(TChart& chart, const QString& path, const std::function<void()>& begin);
