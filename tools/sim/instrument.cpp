/*
 * The simulated meter turns a text description of each channel into a behaviour, collects incoming
 * bytes into commands ending in CR, and answers each query with a reading formatted for the
 * configured family. MakeInstrument must come first because it seeds the two random engines. After
 * that, TakeCommands feeds commands to Answer one at a time. Answer updates the instrument's
 * shared state: Pending holds a partial command, Selected holds the switched channel, Queries
 * counts queries for the stepped clock, and LastFault records the fault last injected. A fault can
 * replace the configured delivery by going silent, answering late or sending garbage.
 */
#include "instrument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Always returns at least one part, because empty text gives one empty part and adjacent
// separators give empty parts ("a::b" gives "a", "", "b"). Callers can therefore read parts[0]
// without checking.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The leading '+' is dropped because from_chars rejects it. The whole text must be used and the
// result finite, so "+12.5" gives 12.5, while "12x" and "inf" fail.
bool ToNumber(std::string_view text, double* value) {
  if (text.empty()) return false;
  if (text.front() == '+') text.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(*value);
}

// Unlike ToNumber, a '+' is not accepted; a negative number parses and is left for the caller to
// reject.
bool ToInt(std::string_view text, int* value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// "2B8C0D" to its bytes; false when empty, of odd length or not hex.
bool FromHex(std::string_view hex, std::string* bytes) {
  if (hex.empty() || hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    // The end-pointer check rejects a pair such as "2G", where from_chars stops after one digit.
    const auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (ec != std::errc() || ptr != hex.data() + i + 2) return false;
    bytes->push_back(char(value));
  }
  return true;
}

// The first colon field picks the kind, and the error text quotes the whole spec. In a profile,
// equal times are allowed and give a step. An empty list ("profile:") fails, because its single
// empty point has no '='.
std::optional<TValueSpec> ParseValueSpec(std::string_view text, std::string* error) {
  const std::vector<std::string_view> parts = Split(text, ':');
  TValueSpec behaviour;
  auto fail = [&](const char* what) -> std::optional<TValueSpec> {
    *error = std::string(what) + ": \"" + std::string(text) + "\"";
    return std::nullopt;
  };
  if (parts[0] == "const") {
    if (parts.size() != 2 || !ToNumber(parts[1], &behaviour.Start)) return fail("expected const:VALUE");
    return behaviour;
  }
  if (parts[0] == "ramp") {
    behaviour.Kind = TValueKind::Ramp;
    if (parts.size() != 3 || !ToNumber(parts[1], &behaviour.Start) || !ToNumber(parts[2], &behaviour.Rate))
      return fail("expected ramp:START:DEGREES_PER_SECOND");
    return behaviour;
  }
  if (parts[0] == "heat") {
    behaviour.Kind = TValueKind::Heat;
    if (parts.size() != 4 || !ToNumber(parts[1], &behaviour.Start) ||
        !ToNumber(parts[2], &behaviour.Target) || !ToNumber(parts[3], &behaviour.Seconds) ||
        behaviour.Seconds < 0)
      return fail("expected heat:FROM:TO:SECONDS");
    return behaviour;
  }
  if (parts[0] == "profile") {
    behaviour.Kind = TValueKind::Profile;
    if (parts.size() != 2) return fail("expected profile:SECONDS=VALUE,SECONDS=VALUE,...");
    for (std::string_view point : Split(parts[1], ',')) {
      const size_t eq = point.find('=');
      double seconds = 0, value = 0;
      if (eq == std::string_view::npos || !ToNumber(point.substr(0, eq), &seconds) ||
          !ToNumber(point.substr(eq + 1), &value))
        return fail("expected profile:SECONDS=VALUE,SECONDS=VALUE,...");
      if (!behaviour.Points.empty() && seconds < behaviour.Points.back().first)
        return fail("profile times must not decrease");
      behaviour.Points.emplace_back(seconds, value);
    }
    return behaviour;
  }
  return fail("unknown channel behaviour");
}

std::string Garbage(std::mt19937& random) {
  // Bytes that upset reply handling turn up more often than by chance: zero, CR, LF, tab, sign, point.
  static constexpr char kNasty[] = {0, '\r', '\n', '\t', '.', '+', '-'};
  // Garbage is 1 to 80 bytes long. About three bytes in ten come from kNasty and the rest are
  // uniform. It draws from GarbageRandom only, so fault decisions stay the same whatever garbage
  // is produced.
  std::uniform_int_distribution<int> length(1, 80), byte(0, 255), pick(0, 9), nasty(0, sizeof kNasty - 1);
  std::string bytes(size_t(length(random)), '\0');
  for (char& c : bytes) c = pick(random) < 3 ? kNasty[nasty(random)] : char(byte(random));
  return bytes;
}

// The channel a command asks for, or 0 when it is no query that the chain answers.
int QueriedChannel(TInstrument& instrument, std::string_view command) {
  // A query is "0Nt?\r" and a switch is "02K0N\r" (or lowercase k), with N from 1 to 9. In an
  // addressed chain the query's address is answered. Otherwise a switch only sets Selected and
  // gets no reply, and only address 1 is answered, with the selected channel: "02K05\r" then
  // "01t?\r" reads channel 5.
  const bool query = command.size() == 5 && command[0] == '0' && command[1] >= '1' && command[1] <= '9' &&
                     command.substr(2) == "t?\r";
  const bool switchCommand = command.size() == 6 && command.substr(0, 2) == "02" &&
                             (command[2] == 'K' || command[2] == 'k') && command[3] == '0' &&
                             command[4] >= '1' && command[4] <= '9' && command[5] == '\r';
  const int address = query ? command[1] - '0' : 0;
  if (instrument.Config.Chain == TChain::Addressed) return address;
  if (switchCommand) instrument.Selected = command[4] - '0';
  return address == 1 ? instrument.Selected : 0;
}

}  // namespace

TSimConfig DefaultConfig() {
  TSimConfig config;
  // Index 0 is left alone, and channel n starts at 20+n, so channel 3 reads 23.0.
  for (int n = 1; n <= 9; ++n) config.Channels[size_t(n)].Value.Start = 20.0 + n;
  return config;
}

TInstrument MakeInstrument(const TSimConfig& config) {
  TInstrument instrument;
  instrument.Config = config;
  instrument.GarbageRandom.seed(config.Seed);
  instrument.FaultRandom.seed(config.Faults.Seed);
  return instrument;
}

// Bytes after the last CR stay in Pending, so a command split over two reads is joined. The CR
// stays in the command because QueriedChannel requires it.
std::vector<std::string> TakeCommands(TInstrument& instrument, std::string_view bytes) {
  std::vector<std::string> commands;
  for (char c : bytes) {
    instrument.Pending += c;
    if (c == '\r') {
      commands.push_back(std::move(instrument.Pending));
      instrument.Pending.clear();
    }
  }
  return commands;
}

std::optional<TReply> Answer(TInstrument& instrument, std::string_view command, double simSeconds) {
  // LastFault is cleared on every call, including commands that get no reply.
  instrument.LastFault = TDelivery::Normal;
  const int channel = QueriedChannel(instrument, command);
  if (channel == 0) return std::nullopt;
  // With a query step, time comes from the query count rather than the clock. With a step of 2,
  // the third query sees t=4. Silent and garbage replies still advance the count.
  if (instrument.Config.QueryStepSeconds > 0)
    simSeconds = instrument.Config.QueryStepSeconds * double(instrument.Queries);
  ++instrument.Queries;
  const TChannelSpec& behaviour = instrument.Config.Channels[size_t(channel)];
  TDelivery delivery = behaviour.Delivery;
  int lateMs = behaviour.LateMs;
  const TFaults& faults = instrument.Config.Faults;
  // A channel already set to silent is never faulted. Otherwise each query has a chance of Rate of
  // one of three faults, all equally likely, and a late fault takes its delay from the fault
  // settings.
  if (faults.Enabled && delivery != TDelivery::Silent &&
      std::uniform_real_distribution<double>(0.0, 1.0)(instrument.FaultRandom) < faults.Rate) {
    static constexpr TDelivery kFaults[] = {TDelivery::Silent, TDelivery::Late, TDelivery::Garbage};
    delivery = kFaults[std::uniform_int_distribution<int>(0, 2)(instrument.FaultRandom)];
    lateMs = faults.LateMs;
    instrument.LastFault = delivery;
  }
  switch (delivery) {
    case TDelivery::Silent:
      return std::nullopt;
    case TDelivery::Garbage:
      return TReply{Garbage(instrument.GarbageRandom), 0};
    case TDelivery::Bytes:
      return TReply{behaviour.Bytes, 0};
    case TDelivery::Late:
      return TReply{FormatReading(ValueAt(behaviour.Value, simSeconds), instrument.Config.Family), lateMs};
    case TDelivery::Normal:
      break;
  }
  return TReply{FormatReading(ValueAt(behaviour.Value, simSeconds), instrument.Config.Family), 0};
}

// Heat with zero Seconds never divides, because t<=0 gives Start and any later t gives Target. As
// an example, heat:20:620:600 at t=300 gives 320. A profile holds its first value before the first
// point and its last value after the last point.
double ValueAt(const TValueSpec& behaviour, double t) {
  switch (behaviour.Kind) {
    case TValueKind::Const:
      return behaviour.Start;
    case TValueKind::Ramp:
      return behaviour.Start + behaviour.Rate * t;
    case TValueKind::Heat:
      if (t <= 0) return behaviour.Start;
      if (t >= behaviour.Seconds) return behaviour.Target;
      return behaviour.Start + (behaviour.Target - behaviour.Start) * t / behaviour.Seconds;
    case TValueKind::Profile: {
      const auto& p = behaviour.Points;
      if (p.empty()) return 0.0;
      if (t <= p.front().first) return p.front().second;
      for (size_t i = 1; i < p.size(); ++i) {
        if (t <= p[i].first) {
          const double span = p[i].first - p[i - 1].first;
          // Equal times mark a jump, and the later value wins.
          if (span <= 0) return p[i].second;
          return p[i - 1].second + (p[i].second - p[i - 1].second) * (t - p[i - 1].first) / span;
        }
      }
      return p.back().second;
    }
  }
  return 0.0;
}

std::string FormatReading(double value, char family) {
  // The value is clamped to ±9999.9 and rounded to tenths. -0.04 rounds to 0 and prints with '+'.
  long long tenths = std::llround(std::clamp(value, -9999.9, 9999.9) * 10.0);
  const char sign = tenths < 0 ? '-' : '+';
  tenths = std::llabs(tenths);
  char text[32];
  // Family B writes tenths without a point: 23.4 gives "+00234\r". Other families give
  // "+0023.4\r", and family C adds a leading space.
  if (family == 'B') {
    std::snprintf(text, sizeof text, "%c%05lld\r", sign, tenths);
  } else {
    std::snprintf(text, sizeof text, "%s%c%04lld.%lld\r", family == 'C' ? " " : "", sign, tenths / 10,
                  tenths % 10);
  }
  return text;
}

std::optional<TChannelSpec> ParseChannelSpec(std::string_view text, int channel, std::string* error) {
  TChannelSpec behaviour;
  // The default start matches DefaultConfig, so "silent", "garbage", "bytes:" and a bare "late:MS"
  // keep the 20+channel reading.
  behaviour.Value.Start = 20.0 + channel;
  if (text == "silent") {
    behaviour.Delivery = TDelivery::Silent;
    return behaviour;
  }
  if (text == "garbage") {
    behaviour.Delivery = TDelivery::Garbage;
    return behaviour;
  }
  if (text.substr(0, 6) == "bytes:") {
    behaviour.Delivery = TDelivery::Bytes;
    if (!FromHex(text.substr(6), &behaviour.Bytes)) {
      *error = "expected bytes:HEX, two hex digits a byte: \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    return behaviour;
  }
  if (text.substr(0, 5) == "late:") {
    behaviour.Delivery = TDelivery::Late;
    std::string_view rest = text.substr(5);
    const size_t colon = rest.find(':');
    if (!ToInt(rest.substr(0, colon), &behaviour.LateMs) || behaviour.LateMs < 0) {
      *error = "expected late:MILLISECONDS[:KIND]: \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    // "late:1500:ramp:20:0.5" continues with "ramp:20:0.5" as the value spec.
    if (colon == std::string_view::npos) return behaviour;
    text = rest.substr(colon + 1);
  }
  const std::optional<TValueSpec> value = ParseValueSpec(text, error);
  if (!value) return std::nullopt;
  behaviour.Value = *value;
  return behaviour;
}

// Produces one printable line. CR, LF, tab and backslash get letter escapes, and other control
// bytes or bytes above 0x7e become \xNN (a zero byte gives "\x00"). The backslash is doubled so
// that escapes cannot be confused with plain text.
std::string EscapeBytes(std::string_view bytes) {
  std::string line;
  for (char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c == '\\') {
      line += "\\\\";
    } else if (u < 0x20 || u > 0x7e) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      line += hex;
    } else {
      line += c;
    }
  }
  return line;
}
