#pragma once

// The simulated instrument chain, as plain data and pure functions: bytes from the line in,
// commands and the reply bytes of each out. No pseudo-terminal, no clock: the caller passes the
// simulated time, so the model can be tested on its own.

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TChain {
  Addressed,  // nine meters at 01..09, each answering "0Nt?\r"
  Switched,   // one meter at 01 behind the channel switch at 02 ("02K0N\r", "02k0N\r")
};

enum class TValueKind { Const, Ramp, Heat, Profile };

// Where a channel's reading comes from, as a function of simulated seconds since start.
struct TValueSpec {
  TValueKind Kind = TValueKind::Const;
  double Start = 0.0;                             // Const: the value; Ramp, Heat: the value at 0 s
  double Rate = 0.0;                              // Ramp: degrees per simulated second
  double Target = 0.0;                            // Heat: the value reached at Seconds and held after
  double Seconds = 0.0;                           // Heat: the time to reach Target
  std::vector<std::pair<double, double>> Points;  // Profile: (seconds, value), ascending seconds
};

enum class TDelivery { Normal, Silent, Late, Garbage, Bytes };

struct TChannelSpec {
  TValueSpec Value;
  TDelivery Delivery = TDelivery::Normal;
  int LateMs = 0;     // Late: real milliseconds between the query and the reply
  std::string Bytes;  // Bytes: the reply, byte for byte
};

// Random faults on top of the channels' own behaviour: each answered query becomes, with
// probability Rate, silent, late (LateMs) or garbage, chosen evenly.
struct TFaults {
  bool Enabled = false;
  unsigned Seed = 0;
  double Rate = 0.0;
  int LateMs = 2500;
};

struct TSimConfig {
  TChain Chain = TChain::Addressed;
  char Family = 'A';                      // 'A' "+0023.5\r", 'B' "+00235\r", 'C' " +0023.5\r"
  std::array<TChannelSpec, 10> Channels;  // index 1..9; by default channel N reads a constant 20 + N
  TFaults Faults;
  unsigned Seed = 1;   // of the garbage bytes
  double Speed = 1.0;  // simulated seconds per real second
  // When above 0, simulated time moves on by this much with every query answered, instead of with
  // real time: the profiles then follow the querying program's passes, however fast it runs.
  double QueryStepSeconds = 0.0;
};

TSimConfig DefaultConfig();

struct TReply {
  std::string Bytes;
  int DelayMs = 0;  // real milliseconds after the command
};

struct TInstrument {
  TSimConfig Config;
  int Selected = 1;     // the switch's channel (switched chain)
  std::string Pending;  // bytes of a command whose "\r" has not come yet
  std::mt19937 GarbageRandom;
  std::mt19937 FaultRandom;
  long long Queries = 0;                    // answered queries so far (see QueryStepSeconds)
  TDelivery LastFault = TDelivery::Normal;  // what the faults made of the latest query
};

TInstrument MakeInstrument(const TSimConfig& config);

// Adds bytes from the line; returns every command completed by them, each with its "\r".
std::vector<std::string> TakeCommands(TInstrument& instrument, std::string_view bytes);

// The chain's answer to one command at `simSeconds`, or nothing (no reply, or a command no
// instrument answers). Switch commands change the selected channel.
std::optional<TReply> Answer(TInstrument& instrument, std::string_view command, double simSeconds);

double ValueAt(const TValueSpec& behaviour, double simSeconds);

// A reading in the family's layout, rounded to tenths, "\r" at the end.
std::string FormatReading(double value, char family);

// "const:V", "ramp:START:RATE", "heat:FROM:TO:SECONDS", "profile:S=V,S=V,...", "silent", "garbage",
// "bytes:HEX", "late:MS" or "late:MS:<value behaviour>". `channel` gives the default value of a bare
// "late:MS".
std::optional<TChannelSpec> ParseChannelSpec(std::string_view text, int channel, std::string* error);

// A command as one printable line: "\r", "\n", "\t", "\\" and "\xHH" for other bytes outside 0x20..0x7e.
std::string EscapeBytes(std::string_view bytes);
