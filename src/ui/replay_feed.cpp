#include "ui/replay_feed.h"

#include "ui/chart/chart.h"

void AddRowsToChart(TChart& chart, const TReplayRow* rows, std::size_t count) {
  if (count == 0) return;
  // A field without a point holds NaN, which the chart leaves out.
  for (std::size_t k = 0; k < 9; ++k)
    chart.AddPoints(int(k + 1), &rows[0].X, &rows[0].Y[k], sizeof(TReplayRow), count);
}
