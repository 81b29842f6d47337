#pragma once

#include <cstddef>

#include "files/log_replay.h"

class TChart;

// A run of a replay's rows into the chart's nine lines, each line's points of the run at once
// (TChart::AddPoints): a long log has millions of points, which one by one would take several
// times as long.
void AddRunToChart(TChart& chart, const TReplayRun& run);
