#pragma once

#include <QDateTime>
#include <QString>

// The program's date-time: days since 1899-12-30 with the time of day as the fraction.
inline constexpr double kMsPerDay = 86400000.0;
inline constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 in days since 1899-12-30

double ToDateTime(const QDateTime& local);
QDateTime FromDateTime(double days);  // local time, to the nearest millisecond

// The calendar date and the time of day of a date-time, to the nearest millisecond. Needs no time
// zone, so the measurement thread can format its times without the C library's zone state.
struct TDateAndTime {
  QDate Date;
  QTime Time;
};
TDateAndTime SplitDateTime(double days);
double NowLocal();  // the local clock, read now

QString DateText(double days);  // "yyyy-MM-dd"
QString TimeText(double days);  // "HH:nn:ss" (hours 00-23)

// Reads "H:m:s" (one or two digits each, hours < 24, minutes and seconds < 60) as a fraction of a
// day; false when the text is no valid time of day.
bool ParseTimeOfDay(const QString& text, double* dayFraction);
