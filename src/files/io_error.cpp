#include "files/io_error.h"

#include <cerrno>
#include <cstring>

QString IoErrorText(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return QStringLiteral("File not found");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // a directory where the file should be: the file cannot be opened as one
    case ETXTBSY:
      return QStringLiteral("File access denied");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("Disk full");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("Too many open files");
    default:
      break;
  }
  char buffer[256];
  // GNU strerror_r: returns a pointer to the text (maybe a static one), thread-safe.
  const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
  return QString::fromLocal8Bit(text);
}
