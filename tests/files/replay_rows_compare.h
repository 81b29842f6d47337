#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "files/log_replay.h"

// Two replays that must agree: every result field but Opened (which only a file replay sets), and
// every row point for point, up to the first row that differs (a long log would otherwise report
// each later row too). A field not in a row's Fields is not compared: what it holds is the
// caller's check.

inline void ExpectSameResult(const TReplayResult& a, const TReplayResult& b) {
  EXPECT_EQ(a.HeaderLines, b.HeaderLines);
  EXPECT_EQ(a.DateText, b.DateText);
  EXPECT_EQ(a.ProcessTemperature, b.ProcessTemperature);
  EXPECT_EQ(a.RowLines, b.RowLines);
  EXPECT_EQ(a.Rows, b.Rows);
  EXPECT_EQ(a.StartX, b.StartX);
  EXPECT_EQ(a.StopX, b.StopX);
  EXPECT_EQ(a.MarkerState, b.MarkerState);
  EXPECT_EQ(a.Error, b.Error);
}

inline void ExpectSameRows(const std::vector<TReplayRow>& a, const std::vector<TReplayRow>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].X, b[i].X) << i;
    ASSERT_EQ(a[i].Fields, b[i].Fields) << i;
    for (unsigned k = 0; k < 9; ++k)
      if (a[i].Fields & (1u << k)) {
        ASSERT_EQ(a[i].Y[k], b[i].Y[k]) << i << " field " << k;
      }
  }
}
