#pragma once

#include "acquisition/display.h"

class TForm1;

// The measurement thread's display changes, carried out on the main window on the user-interface
// thread in the order they were posted.
TDisplayCalls DisplayOn(TForm1& form1);
