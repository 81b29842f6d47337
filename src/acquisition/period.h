#pragma once

#include <QString>

#include "frame/logger_state.h"

// The measuring period's parts and the wait after the last channel of a row, in milliseconds.
// Minutes × 60000 overflows 32 bits for large minute values, so the arithmetic is 64-bit and the
// result is bounded by kLongestWaitMs.
inline constexpr long long kLongestWaitMs = 31LL * 24 * 3600 * 1000;  // a month

// The number in `text` × unitMs, within ± kLongestWaitMs; empty or no whole number: 0.
long long PeriodPartMs(const QString& text, long long unitMs);
long long PeriodWaitMs(long long minutesMs, long long secondsMs, int channelCount);

// The wait after a row of `channelCount` channels from the texts of the period's two fields.
void SetPeriod(TPeriod& period, const QString& minutes, const QString& seconds, int channelCount);

// The delay label's text: position + 2 s with addressed meters, + 4 s with the channel switch.
QString DelayText(int position, bool addressedMeters);
