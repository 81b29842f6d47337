#include "files/log_replay.h"

#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "files/code_page.h"
#include "files/io_error.h"
#include "files/posix_file.h"
#include "frame/date_time.h"
#include "frame/marker_state.h"
#include "frame/number_text.h"

namespace {

constexpr std::size_t kDateColumn = 30;  // line 1
constexpr std::size_t kDateChars = 10;
constexpr std::size_t kProcessColumn = 22;  // line 2
constexpr std::size_t kProcessChars = 4;
constexpr std::string_view kVersion = "  v.2.95";
constexpr std::size_t kFirstLetterColumn = 17;
constexpr std::size_t kLastLetterColumn = 105;  // the whole line as read
// The first tab follows the row number: columns 2..11 for row numbers of 1..10 digits.
constexpr std::size_t kLastTabColumn = 11;
constexpr std::size_t kTabWhenNone = 6;
constexpr std::size_t kTimeChars = 8;
constexpr std::size_t kNumberChars = 6;
constexpr std::size_t kReadChunk = 1 << 18;  // a piece stays in the second-level cache while it is parsed

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Digit(char c) { return c - '0'; }

// Characters [column, column + count) of a line, 1-based, cut to the line's end.
std::string_view Columns(const char* p, std::size_t n, std::size_t column, std::size_t count) {
  const std::size_t from = column - 1;
  if (from >= n) return {};
  return {p + from, std::min(count, n - from)};
}

QString Text(std::string_view bytes) {
  return FromCodePage(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// The time of day of a row. "HH:MM:SS", what the program writes, is read here; every other
// text goes through the program's general rule, which it gives the same answer for that form.
bool ReadTime(std::string_view s, double* dayFraction) {
  if (s.size() == kTimeChars && s[2] == ':' && s[5] == ':' && IsDigit(s[0]) && IsDigit(s[1]) &&
      IsDigit(s[3]) && IsDigit(s[4]) && IsDigit(s[6]) && IsDigit(s[7])) {
    const int h = Digit(s[0]) * 10 + Digit(s[1]);
    const int m = Digit(s[3]) * 10 + Digit(s[4]);
    const int sec = Digit(s[6]) * 10 + Digit(s[7]);
    if (h > 23 || m > 59 || sec > 59) return false;
    *dayFraction = (h * 3600 + m * 60 + sec) / 86400.0;
    return true;
  }
  return ParseTimeOfDay(Text(s), dayFraction);
}

// The number of a value field, as ReadDecimal reads it. The meter's form "dddd.d", nearly every
// field of a log, is read here without a division: whole part + tenths[d] gives the nearest double
// to the text for every such text (checked for all 100 000 of them), as ReadDecimal's one
// rounding does. Other texts of digits with at most one point are digits over a power of ten,
// both exact, so the one rounding of the division is right too. Anything else: ReadDecimal.
double ReadNumber(std::string_view s) {
  static constexpr double kTenths[] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
  static constexpr double kPowerOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (s.size() != kNumberChars) return ReadDecimal(s);
  const unsigned d0 = unsigned(s[0]) - '0', d1 = unsigned(s[1]) - '0', d2 = unsigned(s[2]) - '0',
                 d3 = unsigned(s[3]) - '0', d5 = unsigned(s[5]) - '0';
  if ((d0 < 10) & (d1 < 10) & (d2 < 10) & (d3 < 10) & (d5 < 10) & (s[4] == '.'))  // no branch per character
    return double(((d0 * 10 + d1) * 10 + d2) * 10 + d3) + kTenths[d5];
  std::uint64_t digits = 0;
  std::size_t point = s.size();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c))
      digits = digits * 10 + std::uint64_t(Digit(c));
    else if (c == '.' && point == s.size())
      point = i;
    else
      return ReadDecimal(s);
  }
  return double(digits) / kPowerOfTen[s.size() - std::min(point + 1, s.size())];
}

bool IsLetter(char c) { return c == 'P' || c == 'K'; }

// The first CR or LF in [p, end), or end. `letters` becomes true when a "P" or "K" comes before
// it, so that a row without one (nearly every row) skips the search for the process letters.
// One pass for both: a row is read once, not once per character searched for.
const char* ScanLine(const char* p, const char* end, bool* letters) {
  bool seen = false;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i start = _mm_set1_epi8('P'), stop = _mm_set1_epi8('K');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned ends =
        unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    const unsigned found =
        unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, start), _mm_cmpeq_epi8(v, stop))));
    if (ends) {
      const unsigned at = unsigned(__builtin_ctz(ends));
      *letters = seen || (found & ((1u << at) - 1)) != 0;
      return p + at;
    }
    seen = seen || found;
  }
#endif
  for (; p < end && *p != '\r' && *p != '\n'; ++p) seen = seen || IsLetter(*p);
  *letters = seen;
  return p;
}

#if defined(__SSE2__)
// Two value fields side by side, as the program writes them: 16 bytes from the first one's sign,
// each field "sdddd.d" and one character after it, s being "+" or "-". Both numbers are read at
// once into `values` (low: the first field), signs applied; false when either field is in
// another form (each is then read on its own). digits / 10 is the nearest double to the text,
// as ReadNumber's whole part plus tenths is (the same double for every such text).
bool ReadTwoMeterFields(const char* p, __m128d* values) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i digits = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits);
  const __m128i isMinus = _mm_cmpeq_epi8(v, _mm_set1_epi8('-'));
  const __m128i isSign = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')), isMinus);
  const __m128i isPoint = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
  constexpr int kDigitBytes = 0x5e5e, kSignBytes = 0x0101, kPointBytes = 0x2020;  // of each field
  if ((_mm_movemask_epi8(isDigit) & kDigitBytes) != kDigitBytes ||
      (_mm_movemask_epi8(isSign) & kSignBytes) != kSignBytes ||
      (_mm_movemask_epi8(isPoint) & kPointBytes) != kPointBytes)
    return false;
  // The five digits of each field times their weights, summed pairwise into 32 bits.
  const __m128i weights = _mm_setr_epi16(0, 10000, 1000, 100, 10, 0, 1, 0);
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), weights);
  const __m128i b = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), weights);
  const __m128i sums = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
  const __m128i both = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));  // low two: the two numbers
  const __m128d numbers = _mm_div_pd(_mm_cvtepi32_pd(both), _mm_set1_pd(10.0));
  alignas(16) static constexpr double kFlip[4][2] = {{0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}};
  const int minus = _mm_movemask_epi8(isMinus);
  *values = _mm_xor_pd(numbers, _mm_load_pd(kFlip[(minus & 1) | ((minus >> 7) & 2)]));
  return true;
}
#endif

}  // namespace

QString ProcessTemperatureText(QByteArrayView line2) {
  const std::string_view line(line2.data(), std::size_t(line2.size()));
  const std::size_t from = kProcessColumn - 1;
  if (line.size() >= from + kVersion.size() && line.substr(line.size() - kVersion.size()) == kVersion)
    return Text(line.substr(from, line.size() - kVersion.size() - from));
  std::string_view text = Columns(line.data(), line.size(), kProcessColumn, kProcessChars);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return Text(text);
}

std::unique_ptr<TReplayRun> NewReplayRun() { return std::unique_ptr<TReplayRun>(new TReplayRun); }

TReplayRow RowOf(const TReplayRun& run, std::size_t i) {
  TReplayRow row;
  row.X = run.X[i];
  row.Fields = run.Fields[i];
  for (std::size_t k = 0; k < row.Y.size(); ++k) row.Y[k] = run.Y[k][i];
  return row;
}

TReplayParser::TReplayParser(TReplayRowSink sink) : sink_(std::move(sink)), run_(NewReplayRun()) {}

TReplayParser::TReplayParser(TReplayRunTaker taker) : taker_(std::move(taker)), run_(NewReplayRun()) {}

void TReplayParser::Flush() {
  if (!run_ || run_->Rows == 0) return;
  if (taker_) {
    taker_(run_);
    if (!run_) run_ = NewReplayRun();
  } else if (sink_) {
    for (std::size_t i = 0; i < run_->Rows; ++i) sink_(RowOf(*run_, i));
  }
  run_->Rows = 0;
}

bool TReplayParser::Feed(const char* data, std::size_t size) {
  const char* p = data;
  const char* const end = data + size;
  if (stopped_) return false;
  if (skipLf_ && p < end) {
    if (*p == '\n') ++p;
    skipLf_ = false;
  }
  while (p < end && !stopped_) {
    bool letters = false;
    const char* lineEnd = ScanLine(p, end, &letters);
    if (lineEnd == end) {
      Keep(p, std::size_t(end - p));
      break;
    }
    if (carried_ == 0) {
      Line(p, std::min(std::size_t(lineEnd - p), kReplayLineChars), letters);
    } else {
      Keep(p, std::size_t(lineEnd - p));
      const std::size_t n = carried_;
      carried_ = 0;
      Line(carry_.data(), n, true);
    }
    p = lineEnd + 1;
    if (*lineEnd == '\r') {
      if (p == end)
        skipLf_ = true;
      else if (*p == '\n')
        ++p;
    }
  }
  return !stopped_;
}

void TReplayParser::Finish() {
  if (stopped_) return;
  if (carried_ > 0) {  // the last line, without a line end
    const std::size_t n = carried_;
    carried_ = 0;
    Line(carry_.data(), n, true);
  }
  while (!stopped_ && lines_ < 3) Line("", 0, false);
  Flush();
}

void TReplayParser::Keep(const char* p, std::size_t n) {
  // An open line with nothing kept yet takes its first byte here, so carried_ > 0 marks it open.
  const std::size_t take = std::min(n, kReplayLineChars - carried_);
  std::memcpy(carry_.data() + carried_, p, take);
  carried_ += take;
}

void TReplayParser::Line(const char* p, std::size_t n, bool letters) {
  switch (lines_++) {
    case 0:
      result_.DateText = Text(Columns(p, n, kDateColumn, kDateChars));
      break;
    case 1:
      result_.ProcessTemperature = ProcessTemperatureText(QByteArrayView(p, qsizetype(n)));
      break;
    case 2:
      break;
    default:
      Row(p, n, letters);
      return;
  }
  result_.HeaderLines = int(lines_);
}

void TReplayParser::Row(const char* p, std::size_t n, bool letters) {
  ++result_.RowLines;
  // A long run numbers its rows past 99 999, so the first tab is looked for wherever the row
  // number ends rather than only up to column 6.
  std::size_t t = kTabWhenNone;
  for (std::size_t column = 2; column <= kLastTabColumn; ++column)
    if (column <= n && p[column - 1] == '\t') {
      t = column;
      break;
    }
  const std::string_view time = Columns(p, n, t + 12, kTimeChars);
  double timeOfDay = 0;
  if (!ReadTime(time, &timeOfDay)) {
    result_.Error = QStringLiteral("'%1' is not a valid time").arg(Text(time));
    stopped_ = true;
    Flush();  // the rows before it are drawn
    return;
  }
  if (x_ > 0 && timeOfDay + double(days_) < x_) ++days_;  // the time went back: a new day
  x_ = timeOfDay + double(days_);
  ++result_.Rows;

  const std::string_view columns =
      letters ? Columns(p, n, kFirstLetterColumn, kLastLetterColumn - kFirstLetterColumn + 1)
              : std::string_view();
  if (!columns.empty()) {
    const auto last = [&columns](char letter) {
      const void* at = memrchr(columns.data(), letter, columns.size());
      return at ? static_cast<const char*>(at) - columns.data() : -1;
    };
    const std::ptrdiff_t lastP = last('P');
    const std::ptrdiff_t lastK = last('K');
    if (lastP >= 0) result_.StartX = x_;
    if (lastK >= 0) result_.StopX = x_;
    if (lastP >= 0 || lastK >= 0)
      result_.MarkerState = lastK > lastP ? msStopped : msStarted;  // the later letter counts
  }

  TReplayRun& run = *run_;
  const std::size_t i = run.Rows;
  run.X[i] = x_;
  unsigned fields = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  // A row as the program writes it has all nine fields whole: read two at a time, the ninth
  // together with the eighth once more.
  while (k < run.Y.size()) {
    const std::size_t pair = std::min(k, run.Y.size() - 2);
    __m128d values;
    if (t + 20 + 8 * pair + 16 > n || !ReadTwoMeterFields(p + t + 20 + 8 * pair, &values))
      break;  // one by one below
    _mm_storel_pd(&run.Y[pair][i], values);
    _mm_storeh_pd(&run.Y[pair + 1][i], values);
    fields |= 3u << pair;
    k = pair + 2;
  }
#endif
  for (; k < run.Y.size(); ++k) {
    double y = TReplayRow::kNoPoint;
    const std::size_t signColumn = t + 21 + 8 * k;
    // Beyond the line's end: no point
    const char sign = signColumn <= n ? p[signColumn - 1] : '\0';
    if (sign == '+' || sign == '-') {
      const double number = ReadNumber(Columns(p, n, signColumn + 1, kNumberChars));
      y = sign == '-' ? -number : number;
      fields |= 1u << k;
    }
    run.Y[k][i] = y;
  }
  run.Fields[i] = fields;
  // A row sink takes each row at once; a taker takes full runs.
  if (++run.Rows == (taker_ ? TReplayRun::kCapacity : 1)) Flush();
}

TReplayResult ReplayLog(QByteArrayView bytes, const TReplayRowSink& sink) {
  TReplayParser parser(sink);
  if (parser.Feed(bytes.data(), std::size_t(bytes.size()))) parser.Finish();
  return parser.Result();
}

namespace {

// read(2), retried when interrupted. Returns the count, 0 at the end, or -errno.
long ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return long(n);
    if (errno != EINTR) return -long(errno);
  }
}

TReplayResult ReplayFile(const QString& path, const std::function<void()>& begin, TReplayParser& parser) {
  TReplayResult failed;
  int fd = -1;
  // Non-blocking, so that a named pipe without a writer cannot hang the open; it is refused below.
  if (const int e = OpenFile(path, O_RDONLY | O_NONBLOCK, &fd)) {
    failed.Error = IoErrorText(e);
    return failed;
  }
  struct stat info {};
  int refusal = 0;
  if (::fstat(fd, &info) != 0)
    refusal = errno;
  else if (!S_ISREG(info.st_mode))
    refusal = S_ISDIR(info.st_mode) ? EISDIR : EACCES;  // a device or pipe could give bytes for ever
  if (!refusal) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  const std::unique_ptr<char[]> buffer(new char[kReadChunk]);
  long n = refusal ? -refusal : ReadSome(fd, buffer.get(), kReadChunk);
  if (n < 0) {
    CloseFile(fd);
    failed.Error = IoErrorText(int(-n));
    return failed;
  }
  if (begin) begin();
  bool going = true;
  while (n > 0 && going) {
    going = parser.Feed(buffer.get(), std::size_t(n));
    if (going) n = ReadSome(fd, buffer.get(), kReadChunk);
  }
  if (going && n == 0)
    parser.Finish();
  else
    parser.Flush();  // what was read before the error stays drawn
  const int closeError = CloseFile(fd);
  TReplayResult result = parser.Result();
  result.Opened = true;
  if (result.Error.isEmpty() && n < 0) result.Error = IoErrorText(int(-n));
  if (result.Error.isEmpty() && closeError) result.Error = IoErrorText(closeError);
  return result;
}

}  // namespace

TReplayResult ReplayLogFile(const QString& path, const std::function<void()>& begin,
                            const TReplayRowSink& sink) {
  TReplayParser parser(sink);
  return ReplayFile(path, begin, parser);
}

TReplayResult ReplayLogFileInRuns(const QString& path, const std::function<void()>& begin,
                                  const TReplayRunTaker& taker) {
  TReplayParser parser(taker);
  return ReplayFile(path, begin, parser);
}
