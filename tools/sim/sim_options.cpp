/*
 * Turns the command line into TSimOptions. ParseOptions walks the arguments and sets the two flag
 * options directly. It splits every other argument into a name and a value, which ApplyOption
 * checks and writes into the options or their TSimConfig. Parsing stops at the first error, whose
 * message is left in Error. Values start from DefaultConfig, so only the options given change
 * anything, and a repeated option keeps its last value; HelpText is the usage text printed for
 * --help.
 */
#include "sim_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The whole text must be a finite number: "2.5" passes, while "2.5s", "" and "inf" fail;
// from_chars takes no leading "+" or space.
bool ToDouble(std::string_view text, double* value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(*value);
}

// Whole text only, with no sign: "-1" fails, and a number too large for unsigned fails as out of
// range.
bool ToUnsigned(std::string_view text, unsigned* value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Returns the empty string on success, otherwise the message; a value may already be written when
// its check fails, but that error ends parsing.
std::string ApplyOption(TSimOptions& options, std::string_view name, std::string_view value) {
  TSimConfig& config = options.Config;
  if (name == "--link") {
    options.Link = value;
  } else if (name == "--record") {
    options.Record = value;
  } else if (name == "--chain") {
    if (value == "addressed") {
      config.Chain = TChain::Addressed;
    } else if (value == "switched") {
      config.Chain = TChain::Switched;
    } else {
      return "--chain takes addressed or switched";
    }
  } else if (name == "--family") {
    // The value must be exactly one of the three letters, so value[0] below is that letter.
    if (value != "A" && value != "B" && value != "C") return "--family takes A, B or C";
    config.Family = value[0];
  } else if (name == "--channel") {
    const size_t eq = value.find('=');
    // Exactly one digit from 1 to 9 must precede the "=": "3=const:25" gives channel 3 and the
    // spec "const:25", while "10=..." and "0=..." are refused.
    if (eq != 1 || value[0] < '1' || value[0] > '9') return "--channel takes N=KIND with N from 1 to 9";
    const int channel = value[0] - '0';
    std::string error;
    const auto behaviour = ParseChannelSpec(value.substr(2), channel, &error);
    if (!behaviour) return "--channel " + std::string(value) + ": " + error;
    // The array is indexed by channel number directly; its slot 0 is never set here.
    config.Channels[size_t(channel)] = *behaviour;
  } else if (name == "--speed") {
    // Zero and negative speeds are refused, since simulated time would stand still or run
    // backward.
    if (!ToDouble(value, &config.Speed) || config.Speed <= 0) return "--speed takes a positive number";
  } else if (name == "--query-step") {
    if (!ToDouble(value, &config.QueryStepSeconds) || config.QueryStepSeconds <= 0)
      return "--query-step takes a positive number";
  } else if (name == "--seed") {
    if (!ToUnsigned(value, &config.Seed)) return "--seed takes a whole number";
  } else if (name == "--faults") {
    const size_t first = value.find(':');
    // For "7:0.1:500", first is 1 and second is 5, giving seed 7, rate "0.1" and late 500; for
    // "7:0.1", second stays npos and the rate runs to the end.
    const size_t second = first == std::string_view::npos ? first : value.find(':', first + 1);
    TFaults& faults = config.Faults;
    // Starts from the current LateMs, so without a third field that value is kept.
    double late = faults.LateMs;
    if (first == std::string_view::npos || !ToUnsigned(value.substr(0, first), &faults.Seed) ||
        !ToDouble(value.substr(first + 1, second == std::string_view::npos ? second : second - first - 1),
                  &faults.Rate) ||
        faults.Rate < 0 || faults.Rate > 1 ||
        (second != std::string_view::npos && (!ToDouble(value.substr(second + 1), &late) || late < 0)))
      return "--faults takes SEED:RATE[:LATE_MS] with RATE from 0 to 1";
    // A fractional delay is cut toward zero: "2.9" gives 2 ms. Enabled is set only after every
    // part has passed.
    faults.LateMs = int(late);
    faults.Enabled = true;
  } else {
    return "unknown option " + std::string(name);
  }
  return {};
}

}  // namespace

// -h, --help and --with-parent take no value. "--name=value" splits at the first "=", and any
// other argument takes the next one as its value even when it starts with "--", so "--speed 2" and
// "--speed=2" agree.
TSimOptions ParseOptions(int argc, const char* const* argv) {
  TSimOptions options;
  for (int i = 1; i < argc && options.Error.empty(); ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
      continue;
    }
    if (arg == "--with-parent") {
      options.WithParent = true;
      continue;
    }
    std::string_view name = arg, value;
    const size_t eq = arg.find('=');
    // Only double-dash arguments split at "="; "x=y" takes the next argument as its value and is
    // then refused as an unknown option.
    if (arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      // A value-taking option given as the last argument ends parsing here.
      options.Error = "missing value of " + std::string(arg);
      break;
    }
    // An empty result keeps the loop going; a message stops it before the next argument.
    options.Error = ApplyOption(options, name, value);
  }
  return options;
}

// The text describes the options parsed above and the signals Run handles; it is printed as it
// stands.
const char* HelpText() {
  return R"(Usage: thermolog-sim [OPTION]...
Simulates the digital thermometers of thermolog on a pseudo-terminal, so thermolog (or a test) can
talk to them as to a serial port.

  --link PATH          publish the pseudo-terminal as a symbolic link at PATH (parent folders are
                       created, a stale link is replaced; the link appears only when the simulator is
                       ready and is removed when it stops). E.g. ~/.config/thermolog/ports/COM1 makes
                       it thermolog's COM1. Without --link only the device path is printed.
  --chain KIND         addressed (default): nine meters at 01..09, each answering "0Nt?\r";
                       switched: one meter at 01 answering "01t?\r" with the reading of the channel
                       chosen by the switch at 02 ("02K0N\r"; the wake-up "02k01\r" chooses channel 1;
                       channel 1 at start). "01A+0001\r", "01B-0100\r", "01B+2000\r" and every other
                       command are received and recorded but not answered.
  --family F           reply layout: A "+0023.5\r" (default), B "+00235\r", C " +0023.5\r".
                       Negative values carry "-". Values are rounded to tenths, limited to +-9999.9.
  --channel N=KIND     behaviour of channel N (1..9); may be given for several channels. KIND is
                         const:V                 always V (default: channel N reads 20+N)
                         ramp:START:RATE         START + RATE x simulated seconds
                         heat:FROM:TO:SECONDS    from FROM to TO in a straight line over SECONDS
                                                 simulated seconds, then holds TO (a heating process;
                                                 FROM > TO cools)
                         profile:S=V,S=V,...     straight lines through the points (simulated seconds =
                                                 value), holding the first value before the first point
                                                 and the last one after the last
                         silent                  never answers
                         late:MS[:KIND]          answers MS real milliseconds after the query (value by
                                                 KIND, default const:20+N)
                         garbage                 answers 1..80 random bytes (zero bytes, CR, LF, tabs,
                                                 signs and points among them)
                         bytes:HEX               always answers these bytes, two hex digits each
                                                 (bytes:2BB9E60D answers "+", 0xB9, 0xE6, CR)
  --speed F            simulated time runs F times as fast as real time (default 1): the profiles
                       above use real seconds since start x F; late replies are in real time.
  --query-step S       simulated time moves on by S seconds with every query answered instead of with
                       real time (so the profiles follow the querying program's passes, whatever the
                       machine's speed); the first query is answered at 0.
  --faults SEED:RATE[:LATE_MS]
                       each answered query becomes, with probability RATE (0..1), silent, late
                       (LATE_MS real milliseconds, default 2500) or garbage, chosen evenly; SEED makes
                       the choice repeatable.
  --seed N             seed of the garbage bytes (default 1).
  --record FILE        record every received command to FILE instead of standard output, one line per
                       command, flushed at once: milliseconds since start with three decimals, a tab,
                       the command with "\r", "\n", "\t", "\\" and "\xHH" for other bytes outside
                       printable ASCII; a third field "silent", "late" or "garbage" when --faults
                       changed the reply. A command is recorded once its prompt reply has been sent.
                       Bytes not ended by "\r" are recorded when the simulator stops.
  --with-parent        end (as on SIGTERM) when the process that started it ends, so a test that
                       crashes leaves no simulator behind.
  --help               this text.

Status lines on standard error: "ready DEVICE" once the link is published and commands are served,
"unplugged" and "replugged DEVICE" after the signals below.
Signals: SIGUSR1 unplugs the adapter (the pseudo-terminal is closed, so an open port fails with EIO,
and the link is removed); SIGUSR2 plugs it in again (a new pseudo-terminal, published at the same
link). SIGTERM or SIGINT stops the simulator; it removes its link on the way out.
)";
}
