/*
 * Grades a temperature against freshly read limits, upper first, so `value` at or above High wins;
 * alarm off stays Inside.
 */
#include "acquisition/alarm.h"

#include "frame/number_text.h"

TAlarmCheck CheckAlarm(double value, bool alarmOn, const QString& highText, const QString& lowText) {
  TAlarmCheck c{ReadDecimal(highText), ReadDecimal(lowText), TAlarmLevel::Inside};
  if (alarmOn && value >= c.High)
    c.Level = TAlarmLevel::High;
  else if (alarmOn && value <= c.Low)
    c.Level = TAlarmLevel::Low;
  return c;
}
