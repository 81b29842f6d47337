#pragma once

#include "acquisition/display.h"

class TForm1;
class TRunWatch;
class TUiInbox;

// The measurement thread's display changes, carried out on the main window on the user-interface
// thread, through `inbox`, in the order they were posted; `watch` is told of each after the window.
TDisplayCalls DisplayOn(TForm1& form1, TUiInbox& inbox, TRunWatch& watch);
