#include <csignal>

#include "ui/startup.h"

int main(int argc, char** argv) {
  // A file-size limit must turn into a log error the program reports, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return RunProgram(argc > 0 ? argv[0] : nullptr);  // whatever follows is not evaluated
}
