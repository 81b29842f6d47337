#pragma once

#include <QString>

// Where a run of the program stands. The program holds it and decides by it; the main button's
// caption is only derived from it.
enum class TRunPhase {
  Idle,       // not connected (also after a Connect that found nothing)
  Scanning,   // the Connect scan is looking for the instrument
  Connected,  // the instrument was found and the log's header written: Measure is next
  Measuring,
  Suspended,
  Replayed,  // a log was opened: live use has ended for this run
};

// The main button's caption in `phase`; none after a replay, where the disabled button keeps the
// caption it had.
QString RunPhaseCaption(TRunPhase phase);

// The markers button's caption while the markers are shown or hidden.
QString MarkersCaption(bool shown);
