#include "files/log_file.h"

#include <fcntl.h>

#include "files/code_page.h"
#include "files/io_error.h"
#include "files/posix_file.h"
#include "frame/date_time.h"
#include "frame/texts.h"

QString TitlePrefix() { return Tr("VRAXO - Temperature saving:  ", "VRAXO - Zapis temperatury:   "); }

QString MarkerPrefix() { return Tr("Temperature marker:  ", "Marker tempetraury:  "); }

QByteArray HeaderLines(double now, const QString& processTemperatureText) {
  // A single-line field keeps the line breaks of a pasted text; inside the header they would add a
  // line, and neither the replay nor a recreated log could find the rows any more.
  QByteArray processTemperature = ToCodePage(processTemperatureText);
  processTemperature.replace('\r', ' ').replace('\n', ' ');
  QByteArray bytes;
  bytes.append(ToCodePage(TitlePrefix())).append(DateText(now).toLatin1()).append("\r\n");
  bytes.append(ToCodePage(MarkerPrefix())).append(processTemperature).append("  v.2.95\r\n");
  bytes.append("\r\n");
  return bytes;
}

QString CreateLog(const QString& path) {
  int fd = -1;
  if (int e = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, &fd)) return IoErrorText(e);
  const int e = CloseFile(fd);
  return e ? IoErrorText(e) : QString();
}

QString WriteHeader(const QString& path, double now, const QString& processTemperatureText) {
  return WriteHeader(path, HeaderLines(now, processTemperatureText));
}

QString WriteHeader(const QString& path, const QByteArray& headerLines) {
  // The log must exist: it was created at start, and a header never starts a file of its own.
  return WriteFileWhole(path, O_WRONLY | O_APPEND, headerLines);
}

QByteArray RowStart(int rowNumber, double now) {
  QByteArray bytes = QByteArray::number(rowNumber);
  bytes.append('\t').append(DateText(now).toLatin1());  // both fields from the one reading `now`
  bytes.append('\t').append(TimeText(now).toLatin1());
  bytes.append('\t');
  return bytes;
}

QByteArray ValueField(const std::string& valueText) {
  QByteArray bytes(valueText.data(), qsizetype(valueText.size()));
  bytes.append('\t');
  return bytes;
}

QByteArray PlaceholderField() { return QByteArrayLiteral("?0000.0\t"); }

QByteArray RowEnd(char letter) {
  QByteArray bytes(1, letter);
  bytes.append("\r\n");
  return bytes;
}
