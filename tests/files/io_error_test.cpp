/*
 * Checks that IoErrorText gives short fixed texts for a few errno values, with access and space
 * errors grouped under one text each, and falls back to the system's strerror text for the rest.
 */
#include "files/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(IoError, KnownErrorsGetTheirShortText) {
  const struct {
    int error;
    const char* text;
  } cases[] = {{ENOENT, "File not found"},    {EACCES, "File access denied"}, {EPERM, "File access denied"},
               {EROFS, "File access denied"}, {EISDIR, "File access denied"}, {ENOSPC, "Disk full"},
               {EDQUOT, "Disk full"},         {EMFILE, "Too many open files"}};
  for (const auto& c : cases) EXPECT_EQ(IoErrorText(c.error), QString::fromLatin1(c.text)) << c.error;
}

TEST(IoError, OthersGetTheSystemsText) {
  for (int error : {EIO, EFBIG, ENAMETOOLONG, ENOTDIR})
    EXPECT_EQ(IoErrorText(error), QString::fromLocal8Bit(strerror(error))) << error;
  // An errno with no system meaning still yields some non-empty text.
  EXPECT_FALSE(IoErrorText(123456).isEmpty());
}

}  // namespace
