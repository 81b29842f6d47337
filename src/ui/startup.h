#pragma once

#include <memory>

#include "acquisition/run_state.h"
#include "frame/settings.h"

class TForm1;
class TForm3;
class TMeasuring;

// Everything that lives from start to end of a program run.
struct TProgram {
  TRunState State;
  TSettingsSnapshot Settings;  // the measuring thread's copy of the controls' values
  std::unique_ptr<TForm1> Form1;
  std::unique_ptr<TForm3> Form3;
  std::unique_ptr<TMeasuring> Measuring;  // declared last: it ends its threads before the windows go
  TProgram();
  ~TProgram();
};

// Creates the windows, the log and loads config.nexo from the working directory. Returns 0 when
// the program may go on to show its window, or the exit code after the error has been shown.
int StartProgram(TProgram& program);

// The whole program: start-up, event loop, end. `programPath` is argv[0]; the program evaluates
// no arguments. Returns the exit code.
int RunProgram(char* programPath);
