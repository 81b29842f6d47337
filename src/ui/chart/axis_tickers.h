#pragma once

#include <qcustomplot.h>

// The bottom axis works in QCustomPlot's date-time unit, seconds since 1970-01-01. The program's
// date-times are local wall-clock days since 1899-12-30; reading them as UTC makes the conversion
// linear (no time zone or daylight-saving lookups per point) and a UTC ticker then labels the
// local clock time the program meant.
inline constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 in days since 1899-12-30
inline constexpr double kSecondsPerDay = 86400.0;

inline double KeyOfDays(double days) { return (days - kUnixEpochDays) * kSecondsPerDay; }
inline double DaysOfKey(double key) { return key / kSecondsPerDay + kUnixEpochDays; }

// "hh:mm" labels of the time axis with a step of at least one second.
class TTimeTicker : public QCPAxisTickerDateTime {
 public:
  TTimeTicker();

 protected:
  double getTickStep(const QCPRange& range) override;
};

// Temperature labels with a step of at least 0.1 degrees.
class TTemperatureTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override;
};
