/*
 * Maps the run phase and the markers state to button captions, in English or Polish through Tr.
 */
#include "ui/run_phase.h"

#include "frame/texts.h"

QString RunPhaseCaption(TRunPhase phase) {
  switch (phase) {
    case TRunPhase::Idle:
    // Scanning keeps the Connect caption.
    case TRunPhase::Scanning:
      return Tr("&Connect", "&Połącz");
    case TRunPhase::Connected:
      return Tr("&Measure", "&Mierz");
    case TRunPhase::Measuring:
      return Tr("&Suspend", "&Wstrzymaj");
    case TRunPhase::Suspended:
      return Tr("&Resume", "&Wznów");
    // Falls through to the empty string below.
    case TRunPhase::Replayed:
      break;
  }
  return {};
}

QString MarkersCaption(bool shown) {
  return shown ? Tr("Markers OFF", "Wyłącz markery") : Tr("Markers ON", "Włącz markery");
}
