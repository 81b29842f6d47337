#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <QApplication>
#include <csignal>

// The proof tests run the windows offscreen, like every test of windows, and two things more:
// - a mount namespace of the process's own, made while it has one thread, so that a RAM disk a
//   test mounts (scratch_disk.h) is seen by no other process and goes when this one ends; without
//   the right to make one, the tests that need a disk that runs full say so and do without;
// - SIGXFSZ ignored, as the program's main does, so a file-size limit fails a write instead of
//   ending the process.
int main(int argc, char** argv) {
  if (::unshare(CLONE_NEWNS) == 0) ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
