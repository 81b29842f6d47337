/*
 * Writes and reads the 49-line settings file. ConfigurationBytes turns TSettings into CRLF-ended
 * windows-1250 lines in fixed positions, and ParseConfiguration reads those positions back onto a
 * copy of the caller's base settings. LoadConfiguration opens only a regular file and hands it to
 * the parser. Both directions share the positions, so moving a field means changing both.
 */
#include "files/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <limits>

#include "files/code_page.h"
#include "files/io_error.h"
#include "files/posix_file.h"
#include "files/text_lines.h"

namespace {

// Far more than any setting needs (the settings window allows 32767 characters); a longer line
// keeps its first 4 MiB, so a damaged file neither fills the memory nor stops the start.
constexpr qsizetype kMaxLineBytes = 4 * 1024 * 1024;
constexpr char kTitleLine[] = "VRAXO - TALVEK-9 Mulichannel temperature logger. Configuration file";

// Lines 12..29 hold the limit fields Edit11..Edit28, in the order of their numbers.
QString* LimitOfLine(TSettings& s, int line) {
  bool upper = false;
  const int channel = ChannelOfLimitField(line - 1, &upper);
  return upper ? &s.HighLimit[channel] : &s.LowLimit[channel];
}
QString LimitOfLine(const TSettings& s, int line) {
  bool upper = false;
  const int channel = ChannelOfLimitField(line - 1, &upper);
  return upper ? s.HighLimit[channel] : s.LowLimit[channel];
}

QByteArray TextLine(const QString& text) {
  QByteArray bytes = ToCodePage(text);
  // A line break inside a setting would split it into two lines and shift every later position, so
  // it becomes a space.
  bytes.replace('\r', ' ').replace('\n', ' ');
  return bytes;
}

QByteArray Boxes(const std::array<bool, 10>& on) {
  QByteArray bytes;
  // One character per channel 1..9, with index 0 unused; only channel 2 on gives "010000000".
  for (int k = 1; k <= 9; ++k) bytes.append(on[k] ? '1' : '0');
  return bytes;
}

void ReadBoxes(const QString& line, std::array<bool, 10>* on) {
  // Any character other than '1', or a line shorter than nine characters, leaves that channel off.
  for (int k = 1; k <= 9; ++k) (*on)[k] = k - 1 < line.size() && line.at(k - 1) == QLatin1Char('1');
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// A colour line: see ParseConfiguration.
bool ReadColour(const QString& line, TColor* colour) {
  qsizetype i = 0;
  while (i < line.size() && IsBlank(line.at(i))) ++i;
  // A blank line is colour 0.
  if (i == line.size()) {
    *colour = 0;
    return true;
  }
  bool negative = false;
  if (line.at(i) == QLatin1Char('+') || line.at(i) == QLatin1Char('-'))
    negative = line.at(i++) == QLatin1Char('-');
  const qsizetype digits = i;
  long long value = 0;
  for (; i < line.size() && !IsBlank(line.at(i)); ++i) {
    const QChar c = line.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    value = value * 10 + (c.unicode() - '0');
    // Up to max+1 is let through so that a negative value one past max can still be read; the
    // check after the sign rejects it when positive.
    if (value > 1LL + std::numeric_limits<TColor>::max()) return false;
  }
  // A sign with no digits, such as "-", fails.
  if (i == digits) return false;
  if (negative) value = -value;
  if (value > std::numeric_limits<TColor>::max()) return false;
  *colour = TColor(value);
  return true;
}

}  // namespace

QByteArray ConfigurationBytes(const TSettings& s) {
  QList<QByteArray> lines;
  lines.reserve(kConfigLines);
  lines.append(kTitleLine);
  lines.append(TextLine(s.ProcessTemperature));
  for (int k = 1; k <= 9; ++k) lines.append(TextLine(s.ChannelName[k]));
  for (int line = 12; line <= 29; ++line) lines.append(TextLine(LimitOfLine(s, line)));
  // The count is a single digit: 12 is written as '9' and 0 as '1'.
  lines.append(QByteArray(1, char('0' + qBound(1, s.ChannelCount, 9))));
  lines.append(Boxes(s.AlarmOn));
  lines.append("00000");
  lines.append("0000");
  lines.append(s.Floating ? "plynacy" : "auto");
  lines.append(TextLine(s.WindowMinutes));
  lines.append(s.ManualRange ? "reczny" : "auto");
  lines.append(TextLine(s.RangeLow));
  lines.append(TextLine(s.RangeHigh));
  lines.append(Boxes(s.LineShown));
  // Written as signed decimal, the form ReadColour accepts.
  for (int k = 1; k <= 9; ++k) lines.append(QByteArray::number(s.LineColour[k]));
  lines.append(TextLine(s.PeriodMinutes));
  QByteArray bytes;
  for (const QByteArray& line : lines) bytes.append(line).append("\r\n");
  return bytes;
}

QString SaveConfiguration(const QString& path, const TSettings& s) {
  return WriteFileWhole(path, O_WRONLY | O_CREAT | O_TRUNC, ConfigurationBytes(s));
}

TConfigLoad ParseConfiguration(QIODevice& in, const TSettings& base) {
  // On failure the returned Settings already hold every field taken before the failing line.
  TConfigLoad result{true, QString(), base};
  auto fail = [&result](const QString& error) {
    result.Ok = false;
    result.Error = error;
    return result;
  };

  // All 49 lines first (a read error fails before any setting is taken from the file); lines the
  // file does not have stay empty.
  std::array<QString, kConfigLines + 1> line;  // line[1..49]
  TLineReader reader(in, kMaxLineBytes);
  for (int n = 1; n <= kConfigLines; ++n) {
    QByteArray bytes;
    const TLineReader::TStatus status = reader.Next(&bytes);
    // A read error stops the load before any line is used.
    if (status == TLineReader::lrError) return fail(reader.ErrorText());
    if (status == TLineReader::lrEnd) break;
    if (n != 1 && n != 32 && n != 33) line[n] = FromCodePage(bytes);  // the others are not read back
  }

  TSettings& s = result.Settings;
  s.ProcessTemperature = line[2];
  for (int k = 1; k <= 9; ++k) s.ChannelName[k] = line[2 + k];
  for (int n = 12; n <= 29; ++n) *LimitOfLine(s, n) = line[n];

  const QString first = line[30].left(1);
  if (first.isEmpty() || first.at(0) < QLatin1Char('0') || first.at(0) > QLatin1Char('9'))
    return fail(QStringLiteral("'%1' is not a valid integer value").arg(first));
  // Only the first character counts, so "7abc" gives 7, and "0" is raised to 1.
  s.ChannelCount = qMax(1, first.at(0).unicode() - '0');

  ReadBoxes(line[31], &s.AlarmOn);
  s.Floating = line[34] == QLatin1String("plynacy");
  s.WindowMinutes = line[35];
  // Unlike Floating, which needs the exact word, anything but "auto", including a missing line,
  // means a manual range.
  s.ManualRange = line[36] != QLatin1String("auto");
  s.RangeLow = line[37];
  s.RangeHigh = line[38];
  ReadBoxes(line[39], &s.LineShown);
  for (int k = 1; k <= 9; ++k)
    if (!ReadColour(line[39 + k], &s.LineColour[k])) return fail(QStringLiteral("Invalid numeric input"));
  s.PeriodMinutes = line[49];
  return result;
}

TConfigLoad LoadConfiguration(const QString& path, const TSettings& base) {
  // Opened without waiting, so a pipe or device under the name cannot block start-up; only a
  // regular file is read.
  int fd = -1;
  if (int e = OpenFile(path, O_RDONLY | O_NONBLOCK, &fd)) return {false, IoErrorText(e), base};
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A failed fstat leaves info zeroed, so it reports EACCES like any other file that is not a
    // regular one.
    const int e = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
    CloseFile(fd);
    return {false, IoErrorText(e), base};
  }
  QFile file;
  // After a successful open, QFile owns fd and closes it; on failure it is closed here.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    CloseFile(fd);
    return {false, file.errorString(), base};
  }
  return ParseConfiguration(file, base);
}
