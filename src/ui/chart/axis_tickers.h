#pragma once

#include <qcustomplot.h>

#include <QString>

#include "frame/date_time.h"

// The bottom axis works in QCustomPlot's date-time unit, seconds since 1970-01-01. The program's
// date-times are local wall-clock days since 1899-12-30; reading them as UTC makes the conversion
// linear (no time zone or daylight-saving lookups per point), and whole multiples of a step in
// these seconds are whole minutes, hours and days of the local clock.
inline constexpr double kSecondsPerDay = 86400.0;

inline double KeyOfDays(double days) { return (days - kUnixEpochDays) * kSecondsPerDay; }
inline double DaysOfKey(double key) { return key / kSecondsPerDay + kUnixEpochDays; }

// A step of the time axis, in seconds, and the unlabelled sub-ticks between two ticks.
struct TTimeStep {
  double Seconds;
  int SubTicks;
};

// The step for about `tickCount` ticks over `rangeSeconds`: only whole minutes (1, 2, 5, 10, 15,
// 20, 30), hours (1, 2, 3, 4, 6, 12) and days (1, 2, 7, 14, then doubling), steps an "hh:mm" label
// can show exactly, never finer than a minute.
TTimeStep TimeStepFor(double rangeSeconds, int tickCount);

// The label of the tick at `key`: "hh:mm". Ticks a whole day apart read the same; the axis keeps
// this one short format on every range so its labels never change shape as the window floats.
QString TimeLabel(double key);

// The decimals every label of an axis with this step needs: 5 -> 0, 2.5 -> 1, 0.25 -> 2.
int DecimalsOfStep(double step);

// Labels of the time axis on whole-minute, hour or day steps.
class TTimeTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override;
  int getSubTickCount(double tickStep) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

 private:
  TTimeStep step_{60, 1};
};

// Temperature labels with a step of at least 0.1 degrees, all with the decimals of the step.
class TTemperatureTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

 private:
  double step_ = 1;
};
