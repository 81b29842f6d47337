#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame/colours.h"

// What the web view shows of a run, as plain values (texts UTF-8). Channels are 1..9; index 0 is
// unused.
enum class TWebPhase { Idle, Scanning, Connected, Measuring, Suspended, Replayed };
enum class TWebLevel { Inside, High, Low };

const char* PhaseName(TWebPhase phase);  // as /api/state and /metrics name it
const char* LevelName(TWebLevel level);
TColor FieldColour(TWebLevel level);  // the value field's background, as the window paints it

struct TChannelState {
  std::string Name;
  std::string Value;  // the value text as the field shows it
  TWebLevel Level = TWebLevel::Inside;
  TColor LineColour = 0;
  bool Shown = false;
  std::uint64_t MissingReplies = 0;
  bool HasTemperature = false;
  double Temperature = 0;  // the line's latest point
};

struct TWebState {
  std::string Program;   // "thermolog-en" or "thermolog-pl"
  std::string Language;  // "en" or "pl"
  TWebPhase Phase = TWebPhase::Idle;
  int ChannelCount = 4;
  std::array<TChannelState, 10> Channels{};
  int ActiveChannel = 0;  // 0: none shown
  bool AlarmShown = false;
  int Markers = 0;  // the process detection's state (frame/marker_state.h)
  bool MarkersShown = false;
  bool HasLastReading = false;
  double LastReadingMs = 0;
  std::uint64_t RowsWritten = 0;
  bool LogFailing = false;
  std::uint64_t LogWriteErrors = 0;  // episodes of failure begun
};

std::string StateJson(const TWebState& s);
// Prometheus text format 0.0.4.
std::string MetricsText(const TWebState& s);
// "#rrggbb"
std::string ColourText(TColor c);
