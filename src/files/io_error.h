#pragma once

#include <QString>

// The text a user sees for a failed file operation. The common cases get the short texts users of
// the program know ("File not found", "File access denied", "Disk full", "Too many open files");
// every other error number gets the system's own description, in the system's language.
QString IoErrorText(int errorNumber);
