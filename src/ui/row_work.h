#pragma once

struct TProgram;

// The row work of the pass for channel 1, on the user-interface thread as one unit: the chart's
// time window and temperature range, then the process markers.
void RowWork(TProgram& program);
