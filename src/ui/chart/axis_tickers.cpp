#include "ui/chart/axis_tickers.h"

#include <algorithm>

TTimeTicker::TTimeTicker() {
  setDateTimeFormat(QStringLiteral("hh:mm"));
  setDateTimeSpec(Qt::UTC);
}

double TTimeTicker::getTickStep(const QCPRange& range) {
  return std::max(1.0, QCPAxisTickerDateTime::getTickStep(range));
}

double TTemperatureTicker::getTickStep(const QCPRange& range) {
  return std::max(0.1, QCPAxisTicker::getTickStep(range));
}
