#pragma once

#include <string>

#include "instrument.h"

struct TSimOptions {
  TSimConfig Config = DefaultConfig();
  std::string Link;    // where the device link is published ("" none)
  std::string Record;  // where received commands are recorded ("" standard output)
  bool Help = false;
  bool WithParent = false;  // ends when the process that started it ends
  std::string Error;  // non-empty when the arguments are wrong
};

TSimOptions ParseOptions(int argc, const char* const* argv);

const char* HelpText();
