#pragma once

#include "acquisition/display.h"

class TForm1;
class TUiInbox;

// The measurement thread's display changes, carried out on the main window on the user-interface
// thread, through `inbox`, in the order they were posted.
TDisplayCalls DisplayOn(TForm1& form1, TUiInbox& inbox);
