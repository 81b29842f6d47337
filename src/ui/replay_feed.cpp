#include "ui/replay_feed.h"

#include "files/log_replay_ahead.h"
#include "ui/chart/chart.h"

void AddRunToChart(TChart& chart, const TReplayRun& run) {
  if (run.Rows == 0) return;
  // A field without a point holds NaN, which the chart leaves out.
  for (std::size_t k = 0; k < run.Y.size(); ++k)
    chart.AddPoints(int(k + 1), run.X.data(), run.Y[k].data(), sizeof(double), run.Rows);
}

TReplayResult ReplayLogIntoChart(TChart& chart, const QString& path, const std::function<void()>& begin) {
  return ReplayLogFileAhead(path, begin, [&chart](const TReplayRun& run) { AddRunToChart(chart, run); });
}
