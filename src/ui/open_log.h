#pragma once

struct TProgram;

// The File menu's Open (Otwrz1): the user picks a saved log, which is drawn in the chart in place
// of the nine lines. The log's date goes into the chart title, its process temperature into the
// settings window, its Start and Stop rows move the marker lines. A replay ends the live use of
// the program run: Connect stays disabled. A file that cannot be opened changes nothing; a row
// whose time cannot be read ends the replay with a message and leaves what was drawn.
void Otwrz1Click(TProgram& program);
