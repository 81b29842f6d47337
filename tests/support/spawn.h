#pragma once

// Starts a program as a child of a test, one of its standard streams on a pipe the test reads.

#include <sys/types.h>

#include <string>
#include <vector>

// One standard stream of the child opened on a file instead of the test's own.
struct TChildFile {
  int Fd = -1;  // STDIN_FILENO, STDOUT_FILENO or STDERR_FILENO
  std::string Path;
  int Flags = 0;  // as for open(2); a file it creates gets mode 0644
};

struct TChild {
  pid_t Pid = -1;  // -1 when it could not be started
  int Pipe = -1;   // read end (close-on-exec) of the pipe on its `piped` stream; -1 when not started
};

// Runs argv[0] with `argv` and the test's environment, in `dir` unless that is empty; its stream
// `piped` writes to the returned pipe, the streams in `files` go to their files, the rest are the
// test's own. The caller closes the pipe and reaps the child.
TChild SpawnPiped(std::vector<std::string> argv, int piped, const std::vector<TChildFile>& files = {},
                  const std::string& dir = {});
