/*
 * Picks and labels the ticks of the chart's time and temperature axes. TimeStepFor chooses the
 * tabled step nearest by ratio to the range divided by the tick count. TTimeTicker keeps that
 * choice in getTickStep and takes its sub-tick count from it. TTemperatureTicker likewise keeps
 * its step, so every label gets the step's decimals and near-zero ticks print as 0.
 */
#include "ui/chart/axis_tickers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = kSecondsPerDay;

// Steps whose ticks an "hh:mm" label names exactly; the sub-ticks split them into round parts.
constexpr std::array<TTimeStep, 17> kSteps{{{1 * kMinute, 1},
                                            {2 * kMinute, 1},
                                            {5 * kMinute, 4},
                                            {10 * kMinute, 1},
                                            {15 * kMinute, 2},
                                            {20 * kMinute, 1},
                                            {30 * kMinute, 2},
                                            {1 * kHour, 3},
                                            {2 * kHour, 1},
                                            {3 * kHour, 2},
                                            {4 * kHour, 3},
                                            {6 * kHour, 5},
                                            {12 * kHour, 3},
                                            {1 * kDay, 3},
                                            {2 * kDay, 1},
                                            {7 * kDay, 6},
                                            {14 * kDay, 1}}};

}  // namespace

TTimeStep TimeStepFor(double rangeSeconds, int tickCount) {
  const double wanted = rangeSeconds / std::max(1, tickCount);
  // Ranges wanting a minute or less get the one-minute step, and so does NaN, since the negated
  // test catches it.
  if (!(wanted > kSteps.front().Seconds)) return kSteps.front();
  // The step nearest to the wanted one by ratio; beyond the table, weeks keep doubling.
  TTimeStep best = kSteps.front();
  // Example: 7200 s over 6 ticks wants 1200 s, and the 20-minute entry has ratio 1. Only a
  // strictly lower ratio replaces best.
  double bestRatio = wanted / best.Seconds;
  auto consider = [&](TTimeStep s) {
    const double ratio = std::max(wanted / s.Seconds, s.Seconds / wanted);
    if (ratio < bestRatio) {
      best = s;
      bestRatio = ratio;
    }
  };
  for (const TTimeStep& s : kSteps) consider(s);
  // Wanted 40 days tries 28, 56 and 112 days and stops at 224, which is not below 160; 56 days
  // (ratio 1.4) beats 28 (1.43).
  for (double s = 2 * kSteps.back().Seconds; s < 4 * wanted; s *= 2) consider({s, 1});
  return best;
}

QString TimeLabel(double key) {
  const std::int64_t seconds = std::llround(key);
  // Floors negative keys to the day before: -1 s gives day -1 and ofDay 86399, so the label reads
  // "23:59".
  const std::int64_t day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const int ofDay = int(seconds - day * 86400);
  return QStringLiteral("%1:%2")
      .arg(ofDay / 3600, 2, 10, QLatin1Char('0'))
      .arg(ofDay % 3600 / 60, 2, 10, QLatin1Char('0'));
}

int DecimalsOfStep(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 0;
  double scaled = step;
  for (int decimals = 0; decimals < 9; ++decimals, scaled *= 10)
    if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled) return decimals;
  return 9;
}

double TTimeTicker::getTickStep(const QCPRange& range) {
  step_ = TimeStepFor(range.size(), tickCount());
  return step_.Seconds;
}

int TTimeTicker::getSubTickCount(double) { return step_.SubTicks; }

QString TTimeTicker::getTickLabel(double tick, const QLocale&, QChar, int) { return TimeLabel(tick); }

double TTemperatureTicker::getTickStep(const QCPRange& range) {
  // The step kept here also sets the labels' decimals.
  step_ = std::max(0.1, QCPAxisTicker::getTickStep(range));
  return step_;
}

QString TTemperatureTicker::getTickLabel(double tick, const QLocale& locale, QChar, int) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  // A tick meant to be 0 may come out a hair below it, which would read "-0.0".
  if (std::abs(tick) < step_ / 2) tick = 0;
  return plain.toString(tick, 'f', DecimalsOfStep(step_));
}
