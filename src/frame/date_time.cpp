/*
 * Converts between Qt local date-times and the program's day-count value: whole days from the
 * fixed epoch plus the time of day as a fraction. SplitDateTime does the reverse split into a
 * calendar date and a time without any time-zone lookup. FromDateTime, DateText and TimeText all
 * go through SplitDateTime, so they round to the millisecond in the same way.
 */
#include "frame/date_time.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
}

double ToDateTime(const QDateTime& local) {
  const QDate d = local.date();
  const QTime t = local.time();
  return double(kEpoch.daysTo(d)) + double(t.msecsSinceStartOfDay()) / kMsPerDay;
}

TDateAndTime SplitDateTime(double days) {
  // floor rather than truncation keeps the fraction non-negative for days before the epoch: -0.25
  // gives whole -1 and fraction 0.75, which is 18:00 on the previous day.
  double whole = std::floor(days);
  long long ms = std::llround((days - whole) * kMsPerDay);
  // QTime cannot hold 24:00. For example, 1.9999999999 days rounds to 86400000 ms, so it becomes
  // day 2 at 00:00:00.000.
  if (ms >= 86400000LL) {  // rounding carried into the next day
    whole += 1;
    ms -= 86400000LL;
  }
  return {kEpoch.addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(int(ms))};
}

QDateTime FromDateTime(double days) {
  const TDateAndTime d = SplitDateTime(days);
  return QDateTime(d.Date, d.Time);
}

double NowLocal() { return ToDateTime(QDateTime::currentDateTime()); }

QString DateText(double days) { return SplitDateTime(days).Date.toString(QStringLiteral("yyyy-MM-dd")); }

QString TimeText(double days) { return SplitDateTime(days).Time.toString(QStringLiteral("HH:mm:ss")); }

bool ParseTimeOfDay(const QString& text, double* dayFraction) {
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 3) return false;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    const QString& p = parts[i];
    if (p.isEmpty() || p.size() > 2) return false;
    for (QChar c : p)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    v[i] = p.toInt();
  }
  if (v[0] > 23 || v[1] > 59 || v[2] > 59) return false;
  *dayFraction = (v[0] * 3600 + v[1] * 60 + v[2]) / 86400.0;
  return true;
}
