// The programs evaluate no arguments: whatever follows the program's name on the command line, Qt's
// own options included, it starts as it does without any. The platform comes from the environment
// (QT_QPA_PLATFORM=offscreen in the tests) as always, and so does the web view (THERMOLOG_WEB).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "files/config_file.h"
#include "support/spawn.h"

namespace {

// Runs the program with `arguments` in `dir` until it has created its log there (it started) or has
// ended. True when it started; `*errors` gets what it wrote to its error output meanwhile.
bool StartsWith(const std::vector<std::string>& arguments, const QString& dir, std::string* errors) {
  const QString log = dir + QStringLiteral("/talvek1.txt");
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_CREATE) < 0) {
    *errors = "no inotify";
    return false;
  }
  std::vector<std::string> argv{THERMOLOG_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const TChild child = SpawnPiped(argv, STDERR_FILENO, {}, dir.toStdString());
  bool started = false, ended = child.Pid < 0;
  // The pipe of its error output ends when the program does.
  while (!started && !ended) {
    pollfd fds[2] = {{watch, POLLIN, 0}, {child.Pipe, POLLIN, 0}};
    ::poll(fds, 2, -1);
    char buffer[4096];
    while (::read(watch, buffer, sizeof buffer) > 0) {
    }
    if (fds[1].revents) {
      const ssize_t n = ::read(child.Pipe, buffer, sizeof buffer);
      if (n > 0) errors->append(buffer, size_t(n));
      ended = n <= 0;
    }
    started = QFile::exists(log);
  }
  if (child.Pid >= 0) {
    ::kill(child.Pid, SIGKILL);
    int status = 0;
    ::waitpid(child.Pid, &status, 0);
    if (!WIFSIGNALED(status)) started = false;  // it ended on its own before it was stopped
  }
  if (child.Pipe >= 0) ::close(child.Pipe);
  ::close(watch);
  return started;
}

TEST(Arguments, QtOptionsAndOthersAreNotEvaluated) {
  const std::vector<std::vector<std::string>> cases = {
      {},  // how the program is meant to be started
      {"-platform", "nosuchplatform"},
      {"--platform", "nosuchplatform"},
      {"-platformpluginpath", "/nonexistent", "-platform", "nosuchplatform", "-reverse"},
      {"-style", "nosuchstyle", "a log.txt", "--help"},
  };
  for (const auto& arguments : cases) {
    std::string line;
    for (const std::string& a : arguments) line += " " + a;
    SCOPED_TRACE(line);
    QTemporaryDir dir;
    ASSERT_EQ(SaveConfiguration(dir.filePath(QString::fromLatin1(kConfigFileName)), StartSettings()),
              QString());
    std::string errors;
    EXPECT_TRUE(StartsWith(arguments, dir.path(), &errors)) << errors;
  }
}

// Runs the program in `dir` with THERMOLOG_WEB=`web` until it has told of the variable on its error
// output (it then waits in its message box, which nobody here answers) or has ended; that line.
std::string FirstErrorLine(const char* web, const QString& dir) {
  ::setenv("THERMOLOG_WEB", web, 1);
  const TChild child = SpawnPiped({THERMOLOG_PROGRAM}, STDERR_FILENO, {}, dir.toStdString());
  ::unsetenv("THERMOLOG_WEB");
  std::string errors;
  const auto told = [&errors] {
    const std::size_t at = errors.find("THERMOLOG_WEB");
    return at != std::string::npos && errors.find('\n', at) != std::string::npos;
  };
  while (child.Pipe >= 0 && !told()) {
    pollfd fd{child.Pipe, POLLIN, 0};
    char buffer[4096];
    if (::poll(&fd, 1, 60000) <= 0) break;  // a program that says nothing for a minute
    const ssize_t n = ::read(child.Pipe, buffer, sizeof buffer);
    if (n <= 0) break;
    errors.append(buffer, size_t(n));
  }
  if (child.Pid >= 0) {
    ::kill(child.Pid, SIGKILL);
    ::waitpid(child.Pid, nullptr, 0);
  }
  if (child.Pipe >= 0) ::close(child.Pipe);
  // Qt may tell of its runtime folder first; the program's own line is the one about the web view.
  const std::size_t at = errors.find("THERMOLOG_WEB");
  return at == std::string::npos ? errors : errors.substr(at, errors.find('\n', at) - at);
}

TEST(Arguments, AWebViewItCannotHaveStopsTheStartAndSaysWhy) {
  const std::pair<const char*, std::string> cases[] = {
      {"80000", "THERMOLOG_WEB=\"80000\": the port \"80000\" is not a number from 0 to 65535"},
      {"0.0.0.0:0",
       "THERMOLOG_WEB=\"0.0.0.0:0\": serving on 0.0.0.0 lets other computers reach the view; set "
       "THERMOLOG_WEB_TOKEN to a secret they must present"},
  };
  for (const auto& [web, says] : cases) {
    SCOPED_TRACE(web);
    QTemporaryDir dir;
    ASSERT_EQ(SaveConfiguration(dir.filePath(QString::fromLatin1(kConfigFileName)), StartSettings()),
              QString());
    EXPECT_EQ(FirstErrorLine(web, dir.path()), says);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("talvek1.txt"))));  // it did not start
  }
  // A value it can have: it starts as always, and says where the view is.
  QTemporaryDir dir;
  ASSERT_EQ(SaveConfiguration(dir.filePath(QString::fromLatin1(kConfigFileName)), StartSettings()),
            QString());
  ::setenv("THERMOLOG_WEB", "127.0.0.1:0", 1);
  std::string errors;
  EXPECT_TRUE(StartsWith({}, dir.path(), &errors)) << errors;
  ::unsetenv("THERMOLOG_WEB");
  EXPECT_NE(errors.find(": live view on http://127.0.0.1:"), std::string::npos) << errors;
}

}  // namespace
