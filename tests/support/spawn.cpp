/*
 * Spawns argv[0] with posix_spawn, with one stream sent to the write end of a new pipe and others
 * to files, and returns the pid and the pipe's read end.
 */
#include "support/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

TChild SpawnPiped(std::vector<std::string> argv, int piped, const std::vector<TChildFile>& files,
                  const std::string& dir) {
  TChild child;
  if (argv.empty()) return child;
  std::vector<char*> args;
  // These point into argv's strings, which outlive the spawn call below.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  int fds[2];
  // Close-on-exec: only the child's copy of the write end stays, so the pipe ends when the child does.
  if (::pipe2(fds, O_CLOEXEC) != 0) return child;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // dup2 leaves the copy without close-on-exec, so the child keeps the write end on `piped`.
  posix_spawn_file_actions_adddup2(&actions, fds[1], piped);
  for (const TChildFile& f : files)
    posix_spawn_file_actions_addopen(&actions, f.Fd, f.Path.c_str(), f.Flags, 0644);
  const int spawned = ::posix_spawn(&child.Pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    child.Pid = -1;
    return child;
  }
  child.Pipe = fds[0];
  return child;
}
