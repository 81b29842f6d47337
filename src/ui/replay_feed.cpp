#include "ui/replay_feed.h"

#include "files/log_replay_ahead.h"
#include "ui/chart/chart.h"
#include "ui/chart/huge_slab_reserve.h"

namespace {

// Ready slabs the reader keeps in hand at most: 32 MB, a few runs' worth of points, so that no
// more than that is held when the file ends.
constexpr std::size_t kReadySlabs = 16;

}  // namespace

void AddRunToChart(TChart& chart, const TReplayRun& run) {
  if (run.Rows == 0) return;
  // A field without a point holds NaN, which the chart leaves out.
  for (std::size_t k = 0; k < run.Y.size(); ++k)
    chart.AddPoints(int(k + 1), run.X.data(), run.Y[k].data(), sizeof(double), run.Rows);
}

TReplayResult ReplayLogIntoChart(TChart& chart, const QString& path, const std::function<void()>& begin) {
  const TReplayResult result = ReplayLogFileAhead(
      path, begin, [&chart](const TReplayRun& run) { AddRunToChart(chart, run); },
      [] { return PrepareHugeSlab(kReadySlabs); });
  ReleaseReadyHugeSlabs();
  return result;
}
