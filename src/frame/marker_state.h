#pragma once

// Where the process detection stands (the run-time marker state). The numbers are kept as they are:
// a replayed log gives back the state of its last process letter by number.
enum TMarkerState : int {
  msWaiting = 0,   // no process yet: every row checks whether all channels are above the process temperature
  msDetected = 9,  // all channels are above it: the row work places the Start line
  msStartPlaced = 10,  // the Start line is placed: the row being written gets the letter "P"
  msStarted = 11,      // the "P" row is written: waiting for the process interval to pass
  msStopPlaced = 15,   // the Stop line is placed: the row being written gets the letter "K"
  msStopped = 16,      // the "K" row is written: nothing more happens
};
