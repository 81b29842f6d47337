#pragma once

#include <cstddef>

#include "files/log_replay.h"

class TChart;

// Rows of a replay into the chart's nine lines, each line's points of the rows at once
// (TChart::AddPoints): a long log has millions of points, which one by one would take several
// times as long.
void AddRowsToChart(TChart& chart, const TReplayRow* rows, std::size_t count);
