/*
 * Renders a TWebState in two forms: a JSON object for /api/state and Prometheus text for /metrics.
 * Both walk channels 1 to ChannelCount and skip index 0. The enum-to-text helpers give phase and
 * level names, field colours and "#rrggbb" colour text. In the metrics, each metric gets its HELP
 * and TYPE lines from Header, followed by one Sample line per value. Channel samples are tagged by
 * ChannelLabels, which escapes the name through AppendLabel.
 */
#include "web/web_state.h"

#include <cstdio>

#include "frame/texts.h"
#include "web/json_text.h"

namespace {

// Lists every phase so that thermolog_run_phase writes one sample for each, whichever phase is
// current.
constexpr TWebPhase kPhases[] = {TWebPhase::Idle,      TWebPhase::Scanning,  TWebPhase::Connected,
                                 TWebPhase::Measuring, TWebPhase::Suspended, TWebPhase::Replayed};

// A label value of the text format: backslash, double quote and line feed escaped.
void AppendLabel(std::string& out, const std::string& v) {
  // Escapes only these three characters and copies every other byte unchanged, so UTF-8 names pass
  // through as they are. For example, a"b becomes a\"b.
  for (const char c : v) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
}

// Writes the two comment lines that come before a metric's samples, for example "# HELP x help"
// then "# TYPE x gauge".
void Header(std::string& out, const char* name, const char* type, const char* help) {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n# TYPE ").append(name).append(" ");
  out.append(type).append("\n");
}

void Sample(std::string& out, const char* name, const std::string& labels, double v) {
  out.append(name);
  // An empty label string leaves out the braces entirely, which gives a bare "name value" line.
  if (!labels.empty()) out.append("{").append(labels).append("}");
  out += ' ';
  AppendJsonNumber(out, v);  // finite values only reach here; the text format reads them alike
  out += '\n';
}

// Builds labels such as channel="3",name="Oven". The channel number is written as is, and only the
// name needs escaping.
std::string ChannelLabels(int k, const TChannelState& c, bool withName) {
  std::string l = "channel=\"" + std::to_string(k) + "\"";
  if (withName) {
    l += ",name=\"";
    AppendLabel(l, c.Name);
    l += '"';
  }
  return l;
}

}  // namespace

const char* PhaseName(TWebPhase phase) {
  switch (phase) {
    case TWebPhase::Idle:
      return "idle";
    case TWebPhase::Scanning:
      return "scanning";
    case TWebPhase::Connected:
      return "connected";
    case TWebPhase::Measuring:
      return "measuring";
    case TWebPhase::Suspended:
      return "suspended";
    case TWebPhase::Replayed:
      return "replayed";
  }
  // Reached only by a value outside the listed phases, which is then reported as idle.
  return "idle";
}

const char* LevelName(TWebLevel level) {
  switch (level) {
    case TWebLevel::High:
      return "high";
    case TWebLevel::Low:
      return "low";
    case TWebLevel::Inside:
      break;
  }
  // Inside, and any value not listed, is named "inside".
  return "inside";
}

TColor FieldColour(TWebLevel level) {
  switch (level) {
    case TWebLevel::High:
      return kFieldHigh;
    case TWebLevel::Low:
      return kFieldLow;
    case TWebLevel::Inside:
      break;
  }
  return kFieldInside;
}

std::string ColourText(TColor c) {
  char text[8];
  // Red comes from the lowest byte, then green, then blue, and any bits above 24 are dropped. So
  // 0x0000FF gives "#ff0000". The 8-byte buffer holds '#', six hex digits and the terminator.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

std::string StateJson(const TWebState& s) {
  std::string o;
  // Reserves a rough estimate of 512 bytes for the fixed fields plus 200 per channel. This only
  // sizes the buffer; the output does not depend on it.
  o.reserve(512 + 200 * std::size_t(s.ChannelCount));
  o += "{\"program\":";
  AppendJsonString(o, s.Program);
  o += ",\"language\":";
  AppendJsonString(o, s.Language);
  o += ",\"phase\":";
  AppendJsonString(o, PhaseName(s.Phase));
  o += s.AlarmShown ? ",\"alarm\":true" : ",\"alarm\":false";
  o += ",\"alarmText\":";
  AppendJsonString(o, kAlarmText);
  o += ",\"activeChannel\":";
  AppendJsonInt(o, s.ActiveChannel);
  o += ",\"markers\":";
  AppendJsonInt(o, s.Markers);
  o += s.MarkersShown ? ",\"markersShown\":true" : ",\"markersShown\":false";
  o += ",\"lastReadingMs\":";
  // Without a reading the field is JSON null rather than 0, so a client can tell "never" from the
  // epoch.
  if (s.HasLastReading)
    AppendJsonInt(o, static_cast<long long>(s.LastReadingMs));
  else
    o += "null";
  o += ",\"rowsWritten\":";
  AppendJsonInt(o, static_cast<long long>(s.RowsWritten));
  o += s.LogFailing ? ",\"logFailing\":true" : ",\"logFailing\":false";
  o += ",\"logWriteErrors\":";
  AppendJsonInt(o, static_cast<long long>(s.LogWriteErrors));
  o += ",\"channels\":[";
  // Channels are numbered from 1, so the comma is written before every entry except the first.
  for (int k = 1; k <= s.ChannelCount; ++k) {
    const TChannelState& c = s.Channels[k];
    if (k > 1) o += ',';
    o += "{\"number\":";
    AppendJsonInt(o, k);
    o += ",\"name\":";
    AppendJsonString(o, c.Name);
    o += ",\"value\":";
    AppendJsonString(o, c.Value);
    o += ",\"level\":";
    AppendJsonString(o, LevelName(c.Level));
    o += ",\"fieldColour\":";
    AppendJsonString(o, ColourText(FieldColour(c.Level)));
    o += ",\"lineColour\":";
    AppendJsonString(o, ColourText(c.LineColour));
    o += c.Shown ? ",\"shown\":true" : ",\"shown\":false";
    o += ",\"missingReplies\":";
    AppendJsonInt(o, static_cast<long long>(c.MissingReplies));
    o += '}';
  }
  o += "]}";
  return o;
}

std::string MetricsText(const TWebState& s) {
  std::string o;
  o.reserve(2048);
  Header(o, "thermolog_temperature_celsius", "gauge", "The channel's latest reading.");
  // A channel with no temperature yet gets no sample at all, rather than a 0.
  for (int k = 1; k <= s.ChannelCount; ++k)
    if (s.Channels[k].HasTemperature)
      Sample(o, "thermolog_temperature_celsius", ChannelLabels(k, s.Channels[k], true),
             s.Channels[k].Temperature);
  Header(o, "thermolog_channel_alarm", "gauge", "1 while the channel's reading is outside its limits.");
  // Both High and Low count as 1, so this gauge does not say which limit was crossed.
  for (int k = 1; k <= s.ChannelCount; ++k)
    Sample(o, "thermolog_channel_alarm", ChannelLabels(k, s.Channels[k], true),
           s.Channels[k].Level == TWebLevel::Inside ? 0 : 1);
  Header(o, "thermolog_alarm_shown", "gauge", "1 while the alarm label is shown.");
  Sample(o, "thermolog_alarm_shown", {}, s.AlarmShown ? 1 : 0);
  Header(o, "thermolog_missing_replies_total", "counter",
         "Passes in which the channel's meter gave no answer.");
  // Only the channel number is used here, without the name label that the other channel metrics
  // carry.
  for (int k = 1; k <= s.ChannelCount; ++k)
    Sample(o, "thermolog_missing_replies_total", ChannelLabels(k, s.Channels[k], false),
           double(s.Channels[k].MissingReplies));
  Header(o, "thermolog_log_write_errors_total", "counter", "Episodes in which the log could not be written.");
  Sample(o, "thermolog_log_write_errors_total", {}, double(s.LogWriteErrors));
  Header(o, "thermolog_log_failing", "gauge", "1 while the log cannot be written.");
  Sample(o, "thermolog_log_failing", {}, s.LogFailing ? 1 : 0);
  Header(o, "thermolog_rows_written_total", "counter", "Rows of readings that reached the log file.");
  Sample(o, "thermolog_rows_written_total", {}, double(s.RowsWritten));
  Header(o, "thermolog_run_phase", "gauge", "1 for the phase the run is in, 0 for the others.");
  // When the phase is one of kPhases, exactly one of these six samples is 1.
  for (const TWebPhase p : kPhases)
    Sample(o, "thermolog_run_phase", std::string("phase=\"") + PhaseName(p) + "\"", p == s.Phase ? 1 : 0);
  // Left out entirely before the first reading. The milliseconds become seconds, so 1500 ms gives
  // 1.5.
  if (s.HasLastReading) {
    Header(o, "thermolog_last_reading_timestamp_seconds", "gauge", "When the latest reading was taken.");
    Sample(o, "thermolog_last_reading_timestamp_seconds", {}, s.LastReadingMs / 1000.0);
  }
  return o;
}
