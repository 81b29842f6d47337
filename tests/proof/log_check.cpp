#include "proof/log_check.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "files/code_page.h"
#include "files/log_file.h"
#include "files/log_replay.h"

namespace {

constexpr char kPlaceholder[] = "?0000.0";

// `text` against a pattern of the same length or shorter: 'd' a digit, 's' a sign, others as is.
bool FollowsPattern(const QByteArray& text, const char* pattern) {
  const qsizetype n = qsizetype(std::strlen(pattern));
  if (text.size() > n) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i], p = pattern[i];
    const bool ok = p == 'd' ? (c >= '0' && c <= '9') : p == 's' ? (c == '+' || c == '-') : c == p;
    if (!ok) return false;
  }
  return true;
}

bool IsNumber(const QByteArray& f, bool whole) {
  if (f.isEmpty()) return !whole;
  for (char c : f)
    if (c < '0' || c > '9') return false;
  return !whole || f == "0" || f[0] != '0';
}

// Field `index` of a row of `channels` value fields: whole (followed by a tab or the line end) or
// the beginning of one (the row was cut inside it).
bool FieldOk(const QByteArray& f, int index, int channels, TValueRule rule, bool whole) {
  if (index == 0) return IsNumber(f, whole);
  if (index == 1)
    return FollowsPattern(f, "dddd-dd-dd") &&
           (!whole || QDate::fromString(QString::fromLatin1(f), QStringLiteral("yyyy-MM-dd")).isValid());
  if (index == 2)
    return FollowsPattern(f, "dd:dd:dd") &&
           (!whole || QTime::fromString(QString::fromLatin1(f), QStringLiteral("HH:mm:ss")).isValid());
  if (index < 3 + channels) {
    if (rule == TValueRule::Lenient) {
      if (f.size() > 7) return false;
      for (char c : f)
        if (static_cast<unsigned char>(c) < 0x20) return false;
      return true;
    }
    const bool placeholder = QByteArray(kPlaceholder).startsWith(f);
    const bool reading = FollowsPattern(f, "sdddd.d");
    return (placeholder || reading) && (!whole || f.size() == 7);
  }
  if (index == 3 + channels) return f.isEmpty() ? !whole : f == "P" || f == "K" || f == "N";
  return false;
}

bool Regular(const QByteArray& f) {
  return f == kPlaceholder || (f.size() == 7 && FollowsPattern(f, "sdddd.d"));
}

// What the reader must make of one row when every value field of it is regular (seven characters,
// so the fields stand in their columns): a point for each signed field, of the field's value.
struct TExpectedRow {
  bool Regular = true;
  unsigned Fields = 0;
  unsigned Checked = 0;  // fields whose bit is compared (an unfinished row's last field is not)
  std::array<double, 9> Y{};
};

struct TRowTally {
  long long Values = 0;
  long long Placeholders = 0;
  long long Irregular = 0;
  std::vector<TExpectedRow> Rows;
};

// Checks the fields of one row; `complete` rows must have all of them.
QString CheckRow(const QByteArray& line, int channels, TValueRule rule, bool complete, TRowTally* tally,
                 std::optional<int>* rowNumber) {
  const QList<QByteArray> fields = line.split('\t');
  const int expected = 3 + channels + 1;
  if (fields.size() > expected || (complete && fields.size() != expected))
    return QStringLiteral("%1 fields instead of %2").arg(fields.size()).arg(expected);
  TExpectedRow row;
  for (int i = 0; i < int(fields.size()); ++i) {
    const bool whole = complete || i + 1 < int(fields.size());
    if (!FieldOk(fields[i], i, channels, rule, whole)) return QStringLiteral("field %1 is wrong").arg(i + 1);
    if (i < 3 || i >= 3 + channels || !whole) continue;
    const QByteArray& f = fields[i];
    const unsigned bit = 1u << (i - 3);
    ++tally->Values;
    tally->Placeholders += f == kPlaceholder;
    if (!Regular(f)) {
      ++tally->Irregular;
      row.Regular = false;
      continue;
    }
    row.Checked |= bit;
    if (f[0] == '+' || f[0] == '-') {
      row.Fields |= bit;
      row.Y[size_t(i - 3)] = (f[0] == '-' ? -1 : 1) * f.mid(1).toDouble();
    }
  }
  tally->Rows.push_back(row);
  if (fields.size() > 1) {  // the row number is whole
    const int number = fields[0].toInt();
    if (!rowNumber->has_value() ? number != 0 : number != **rowNumber && number != **rowNumber + 1)
      return QStringLiteral("row number %1 after %2").arg(number).arg(rowNumber->value_or(-1));
    *rowNumber = number;
  }
  return {};
}

}  // namespace

TLogCheck CheckLog(const QByteArray& log, int channels, TValueRule rule) {
  TLogCheck c;
  if (log.isEmpty()) {
    c.Empty = true;
    return c;
  }
  // The header: three lines, written at once.
  const qsizetype end1 = log.indexOf("\r\n");
  const qsizetype end2 = end1 < 0 ? -1 : log.indexOf("\r\n", end1 + 2);
  const QByteArray title = ToCodePage(TitlePrefix()), marker = ToCodePage(MarkerPrefix());
  if (end2 < 0 || log.mid(end2 + 2, 2) != "\r\n") {
    c.Error = QStringLiteral("the header is incomplete");
    return c;
  }
  const QByteArray line1 = log.left(end1), line2 = log.mid(end1 + 2, end2 - end1 - 2);
  if (!line1.startsWith(title) || line1.size() != title.size() + 10 ||
      !QDate::fromString(QString::fromLatin1(line1.mid(title.size())), QStringLiteral("yyyy-MM-dd"))
           .isValid() ||
      !line2.startsWith(marker) || !line2.endsWith("  v.2.95")) {
    c.Error = QStringLiteral("the header lines are wrong");
    return c;
  }
  const qsizetype bodyStart = end2 + 4;
  c.HeaderOnly = bodyStart == log.size();

  TRowTally tally;
  std::optional<int> rowNumber;
  qsizetype at = bodyStart;
  while (at < log.size()) {
    const qsizetype end = log.indexOf("\r\n", at);
    QByteArray line = log.mid(at, end < 0 ? -1 : end - at);
    const bool complete = end >= 0;
    if (!complete) {
      c.Unfinished = true;
      c.PieceCut = !line.endsWith('\t');
      if (line.endsWith('\r')) line.chop(1);  // cut between the CR and the LF of the row end
    }
    if (line.contains('\r') || line.contains('\n')) {
      c.Error = QStringLiteral("row %1 holds a stray line end").arg(c.Rows + 1);
      return c;
    }
    const QString fault = CheckRow(line, channels, rule, complete, &tally, &rowNumber);
    if (!fault.isEmpty()) {
      c.Error =
          QStringLiteral("row %1: %2: %3").arg(c.Rows + 1).arg(fault, QString::fromLatin1(line.left(120)));
      return c;
    }
    if (!complete) break;
    ++c.Rows;
    at = end + 2;
  }
  c.Values = tally.Values;
  c.Placeholders = tally.Placeholders;

  c.Irregular = tally.Irregular;

  // The replay: every row handled, no error, unless the unfinished row was cut inside its time.
  // Rows whose value fields all stand in their columns must give exactly their signed fields.
  std::vector<TReplayRow> replayed;
  const TReplayResult r = ReplayLog(log, [&replayed](const TReplayRow& row) { replayed.push_back(row); });
  bool timeWhole = false;
  if (c.Unfinished) {
    const QList<QByteArray> fields = log.mid(at).split('\t');
    timeWhole = fields.size() >= 3 && fields[2].size() >= 8;
  }
  const long long rowsRead = c.Rows + (c.Unfinished && timeWhole ? 1 : 0);
  if (c.Unfinished && !timeWhole) {
    if (!r.Error.endsWith(QStringLiteral("' is not a valid time")) || r.Rows != c.Rows)
      c.Error = QStringLiteral("a row cut inside its time replays as: %1 (%2 rows)").arg(r.Error).arg(r.Rows);
    return c;
  }
  if (!r.Error.isEmpty() || r.Rows != rowsRead) {
    c.Error = QStringLiteral("the replay: '%1' after %2 of %3 rows").arg(r.Error).arg(r.Rows).arg(rowsRead);
    return c;
  }
  for (size_t i = 0; i < replayed.size(); ++i) {
    const TExpectedRow& e = tally.Rows[i];
    if (!e.Regular) continue;
    bool same = (replayed[i].Fields & e.Checked) == e.Fields;
    for (size_t k = 0; k < 9 && same; ++k)
      if (e.Fields & (1u << k)) same = std::abs(replayed[i].Y[k] - e.Y[k]) < 1e-9;
    if (!same) {
      c.Error = QStringLiteral("row %1 replays to other points").arg(i + 1);
      return c;
    }
  }
  return c;
}
