#include "acquisition/measure_cycle.h"

#include <algorithm>
#include <string_view>

#include "acquisition/period.h"
#include "device/commands.h"
#include "device/serial_port.h"
#include "files/code_page.h"
#include "files/log_file.h"
#include "frame/clock.h"
#include "frame/edition.h"
#include "frame/marker_state.h"
#include "frame/number_text.h"

namespace {

void ClearReply(TPortState& s) { s.ReplyBuffer.fill(0); }

// Sends a command unless the user has ended the program meanwhile.
TSendResult Send(TCycle& c, const char* command) {
  if (c.Control.StopRequested()) return TSendResult::Failed;
  PutCommand(c.State.Port, command);
  return SendCommand(c.State.Port);
}

// An adapter that was pulled out may come back as the same device: open it again, quietly.
void ReopenIfVanished(TPortState& s) {
  if (!PortIsOpen(s) || PortVanished(s)) ReopenPort(s);
}

}  // namespace

char RowLetter(TMarkers& m) {
  switch (m.MarkerState.load()) {
    case msStartPlaced:
      m.MarkerState = msStarted;
      return 'P';
    case msStopPlaced:
      m.MarkerState = msStopped;
      return 'K';
    default:
      return 'N';
  }
}

bool MeasurePass(TCycle& c) {
  TCycleState& s = c.State.Cycle;
  TPortState& port = c.State.Port;
  const TDisplayCalls& d = c.Display;
  std::uint64_t stretch = 0;
  if (!s.Running || !c.Control.SafePoint(&stretch)) return false;

  TSettings settings = c.Settings.Get();
  s.ChannelCount = std::clamp(settings.ChannelCount, 1, 9);
  // Channel 1 begins a row: in the first pass, after a row's end (also when the count was raised
  // meanwhile) and when the channel due is beyond a lowered count.
  if (!c.RowOpen || s.CurrentChannel > s.ChannelCount) s.CurrentChannel = 1;
  const int channel = s.CurrentChannel;
  // Suspend empties the channel label at once, while this may still wait in the queue: it is shown
  // only when no suspension came after the pass began, and the label stays empty until a new pass.
  d.Post([d, channel, stretch, control = &c.Control] {
    if (control->Suspensions() == stretch) d.ShowChannel(channel);
  });

  // The command chosen at the end of the pass before followed that pass's channel count; when the
  // count has changed since, it may name another channel. The switch gets the pause below to settle,
  // and what it answers is discarded with the stale input.
  if (Edition().AddressedMeters) {
    port.QueryCommand = QueryFor(channel);
  } else if (std::string_view(port.SelectCommand) != SwitchFor(channel)) {
    port.SelectCommand = SwitchFor(channel);
    Send(c, port.SelectCommand);
  }
  if (!Edition().AddressedMeters && !c.Control.Pause(kSwitchSettlePauseMs)) return false;

  ReopenIfVanished(port);
  if (ReadAvailable(port, kBufferSize))
    ClearReply(port);  // stale input: the meter's answer to an alarm command

  settings = c.Settings.Get();
  if (!c.Control.Pause(1000LL * settings.DelaySeconds)) return false;
  d.Post([d] { d.ShowDelay(); });

  // A short reply must not carry bytes of an earlier one into its value text.
  ClearReply(port);
  const TSendResult sent = Send(c, port.QueryCommand);
  if (!c.Control.Pause(kQueryPauseMs)) return false;

  // From here to the log write the pass runs as one unit: no suspension falls inside it. Its
  // display changes are posted after the write, so nothing is shown that the log could miss.
  std::vector<std::function<void()>> shown;
  TLogPass piece;
  const double rowStart = c.Control.Clock().Now();
  if (channel == 1) {
    // A row cut short by a lower channel count ends before the next one starts.
    if (c.RowOpen) piece.OpenRowEnd = RowEnd(RowLetter(c.State.Markers));
    piece.RowStart = RowStart(s.RowNumber, rowStart);
    c.RowOpen = true;
  }
  settings = c.Settings.Get();

  const bool answered = sent == TSendResult::Sent && ReadAvailable(port, kBufferSize);
  if (!answered) {
    shown.push_back([d] { d.Beep(); });
    if (d.ReplyMissing) shown.push_back([d, channel] { d.ReplyMissing(channel); });
    ClearReply(port);
    piece.Value = PlaceholderField();
  } else {
    Normalise(port.ReplyBuffer, port.ReplyFix);
    const std::string text = ValueText(port.ReplyBuffer);
    const double y = Temperature(text);
    if (channel == 1) {
      ++s.RowNumber;
      if (d.RowWork && !d.RunOnUi(d.RowWork, [&c] { return c.Control.StopRequested(); })) return false;
    }
    piece.Value = ValueField(text);
    // The field shows the characters the log's bytes stand for, garbled replies included.
    const QString field = FromCodePage(QByteArrayView(text.data(), qsizetype(text.size())));
    const double x = c.Control.Clock().Now();
    shown.push_back([d, channel, field] { d.ShowValue(channel, field); });
    shown.push_back([d, channel, x, y] { d.AddPoint(channel, x, y); });
    s.ChannelValue[channel] = y;

    const TAlarmCheck check =
        CheckAlarm(y, settings.AlarmOn[channel], settings.HighLimit[channel], settings.LowLimit[channel]);
    c.ChannelAlarm[channel] = check.Level != TAlarmLevel::Inside;
    shown.push_back([d, channel, level = check.Level] { d.ColourField(channel, level); });
    const bool anyAlarm =
        std::any_of(c.ChannelAlarm.begin() + 1, c.ChannelAlarm.end(), [](bool a) { return a; });
    shown.push_back([d, anyAlarm] { d.ShowAlarm(anyAlarm); });
    if (!Edition().AddressedMeters) Send(c, anyAlarm ? kAlarmOnCommand : kAlarmOffCommand);
  }
  if (channel == s.ChannelCount) {
    piece.RowEnd = RowEnd(RowLetter(c.State.Markers));
    c.RowOpen = false;
  }

  // After the user confirmed the end nothing more is written.
  if (c.Control.StopRequested()) return false;
  TAppendResult written;
  {
    std::lock_guard lock(c.LogLock);  // Save as copies and switches the log only between passes
    written = c.Log.Append(c.State.Files.LogFileName.Get(), piece);
  }
  // A row counts once its end is in the file; while the log fails, the kept rows wait for it.
  c.RowsKept += int(!piece.OpenRowEnd.isEmpty()) + int(!piece.RowEnd.isEmpty());
  if (written.Written && c.RowsKept > 0) {
    if (d.RowsWritten) shown.push_back([d, rows = c.RowsKept] { d.RowsWritten(rows); });
    c.RowsKept = 0;
  }
  for (auto& change : shown) d.Post(std::move(change));
  if (!written.NewError.isEmpty()) d.Post([d, error = written.NewError] { d.ShowLogError(error); });
  if (written.Recovered && d.LogRecovered) d.Post([d] { d.LogRecovered(); });

  const TSettings now = c.Settings.Get();
  SetPeriod(c.State.Period, now.PeriodMinutes, now.PeriodSeconds, s.ChannelCount);
  if (channel == s.ChannelCount && !c.Control.Pause(c.State.Period.PeriodWaitMs)) return false;

  const int next = channel == s.ChannelCount ? 1 : channel + 1;
  if (Edition().AddressedMeters) {
    port.QueryCommand = QueryFor(next);
    s.CurrentChannel = channel + 1;
  } else {
    port.SelectCommand = SwitchFor(next);
    s.CurrentChannel = channel + 1;
    Send(c, port.SelectCommand);
  }
  return c.Control.Pause(kSwitchPauseMs);
}

void MeasureLoop(TCycle& c) {
  while (MeasurePass(c)) {
  }
}
