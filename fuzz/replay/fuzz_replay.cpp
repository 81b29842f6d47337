// libFuzzer target: any bytes as a saved log, read from memory.
// The reader must give the same answer for the bytes whole and cut into pieces anywhere, and the
// same answer as a plain, slow reading of the columns written out below line by line.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/code_page.h"
#include "files/log_replay.h"
#include "frame/date_time.h"
#include "frame/number_text.h"

namespace {

struct TRun {
  TReplayResult Result;
  std::vector<TReplayRow> Rows;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_replay: %s\n", what);
  std::abort();
}

// Characters [column, column + count) of a line, 1-based, as far as the line reaches.
std::string Copy(const std::string& line, std::size_t column, std::size_t count) {
  return column - 1 < line.size() ? line.substr(column - 1, count) : std::string();
}

QString Text(const std::string& bytes) {
  return FromCodePage(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// The log read the slow way: split into lines first, then each line by its columns.
TRun Plain(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    lines.emplace_back(bytes.substr(i, std::min<std::size_t>(end - i, 105)));
    i = end;
    if (i < bytes.size()) i += (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
  }
  while (lines.size() < 3) lines.emplace_back();
  TRun run;
  TReplayResult& r = run.Result;
  r.HeaderLines = 3;
  r.DateText = Text(Copy(lines[0], 30, 10));
  r.ProcessTemperature = ProcessTemperatureText(QByteArrayView(lines[1].data(), qsizetype(lines[1].size())));
  long long days = 0;
  double x = 0;
  for (std::size_t n = 3; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    ++r.RowLines;
    std::size_t t = 6;
    for (std::size_t c : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
      if (Copy(line, c, 1) == "\t") {
        t = c;
        break;
      }
    const std::string time = Copy(line, t + 12, 8);
    double timeOfDay = 0;
    if (!ParseTimeOfDay(Text(time), &timeOfDay)) {
      r.Error = QStringLiteral("'%1' is not a valid time").arg(Text(time));
      break;
    }
    if (x > 0 && timeOfDay + double(days) < x) ++days;
    x = timeOfDay + double(days);
    ++r.Rows;
    for (std::size_t c = 17; c <= 105 && c <= line.size(); ++c) {
      if (line[c - 1] == 'P') {
        r.StartX = x;
        r.MarkerState = 11;
      } else if (line[c - 1] == 'K') {
        r.StopX = x;
        r.MarkerState = 16;
      }
    }
    TReplayRow row;
    row.X = x;
    for (std::size_t k = 1; k <= 9; ++k) {
      const std::string sign = Copy(line, t + 21 + 8 * (k - 1), 1);
      if (sign != "+" && sign != "-") continue;
      const double number = ReadDecimal(std::string_view(Copy(line, t + 22 + 8 * (k - 1), 6)));
      row.Y[k - 1] = sign == "-" ? -number : number;
      row.Fields |= 1u << (k - 1);
    }
    run.Rows.push_back(row);
  }
  return run;
}

bool Same(const TRun& a, const TRun& b) {
  const TReplayResult &x = a.Result, &y = b.Result;
  if (x.HeaderLines != y.HeaderLines || x.DateText != y.DateText ||
      x.ProcessTemperature != y.ProcessTemperature || x.RowLines != y.RowLines || x.Rows != y.Rows ||
      x.StartX != y.StartX || x.StopX != y.StopX || x.MarkerState != y.MarkerState || x.Error != y.Error ||
      a.Rows.size() != b.Rows.size())
    return false;
  for (std::size_t i = 0; i < a.Rows.size(); ++i) {
    const TReplayRow &p = a.Rows[i], &q = b.Rows[i];
    if (std::memcmp(&p.X, &q.X, sizeof p.X) != 0 || p.Fields != q.Fields) return false;
    for (unsigned k = 0; k < 9; ++k)
      if ((p.Fields & (1u << k)) && std::memcmp(&p.Y[k], &q.Y[k], sizeof p.Y[k]) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  TRun whole;
  whole.Result = ReplayLog(QByteArrayView(bytes, qsizetype(size)),
                           [&whole](const TReplayRow& row) { whole.Rows.push_back(row); });
  if (whole.Result.Rows != static_cast<long long>(whole.Rows.size()))
    Fail("row count differs from the rows given");

  // Pieces of a length taken from the input itself, so the fuzzer steers the cuts too.
  const std::size_t piece = size ? 1 + data[size / 2] % 131 : 1;
  TRun cut;
  TReplayParser parser([&cut](const TReplayRow& row) { cut.Rows.push_back(row); });
  bool going = true;
  for (std::size_t at = 0; going && at < size; at += piece)
    going = parser.Feed(bytes + at, std::min(piece, size - at));
  if (going) parser.Finish();
  cut.Result = parser.Result();
  if (!Same(whole, cut)) Fail("the bytes in pieces read differently");

  // The same pieces gathered into runs of rows, as the chart takes them.
  TRun runs;
  TReplayParser inRuns([&runs](std::unique_ptr<TReplayRun>& run) {
    for (std::size_t i = 0; i < run->Rows; ++i) runs.Rows.push_back(RowOf(*run, i));
    if (run->Rows % 2) run.reset();  // now and then the receiver keeps the run
  });
  going = true;
  for (std::size_t at = 0; going && at < size; at += piece)
    going = inRuns.Feed(bytes + at, std::min(piece, size - at));
  if (going) inRuns.Finish();
  runs.Result = inRuns.Result();
  if (!Same(whole, runs)) Fail("the rows in runs read differently");

  if (!Same(whole, Plain(std::string_view(bytes, size))))
    Fail("differs from the plain reading of the columns");
  return 0;
}
