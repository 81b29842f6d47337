#include "proof/scratch_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <string>
#include <vector>

TScratchDisk::TScratchDisk(const QString& folder, long long bytes)
    : folder_(folder), filler_(QDir(folder).filePath(QStringLiteral(".filler"))) {
  QDir().mkpath(folder);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                     options.c_str()) == 0;
}

TScratchDisk::~TScratchDisk() {
  Free();
  if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool TScratchDisk::Fill() {
  if (!mounted_) return false;
  const int fd =
      ::open(QFile::encodeName(filler_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::vector<char> block(64 * 1024, 'x');
  // Large pieces first, then single bytes into the filler's last page.
  for (size_t size : {block.size(), size_t(1)})
    while (::write(fd, block.data(), size) > 0) {
    }
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

void TScratchDisk::Free() { QFile::remove(filler_); }

namespace {

bool Remount(const QString& folder, unsigned long flags) {
  return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                 MS_REMOUNT | MS_NOSUID | MS_NODEV | flags, nullptr) == 0;
}

}  // namespace

bool TScratchDisk::MakeReadOnly() {
  if (!mounted_) return false;
  for (int attempt = 0; attempt < 400; ++attempt) {
    if (Remount(folder_, MS_RDONLY)) return true;
    if (errno != EBUSY) return false;
    ::usleep(5000);  // the program holds the log open for a moment in every pass
  }
  return false;
}

bool TScratchDisk::MakeWritable() { return mounted_ && Remount(folder_, 0); }
