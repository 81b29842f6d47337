#pragma once

#include <QString>

// A small RAM disk (tmpfs) mounted at a folder, which a test fills up and frees again: the disk
// that runs full under a log. Mounting needs the right to mount; the proof tests' main gives the
// process a mount namespace of its own, so the disk is seen by nobody else and vanishes with the
// process. Without that right the folder is a plain folder and Mounted() is false.
class TScratchDisk {
 public:
  TScratchDisk(const QString& folder, long long bytes);
  ~TScratchDisk();
  TScratchDisk(const TScratchDisk&) = delete;
  TScratchDisk& operator=(const TScratchDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const QString& Folder() const { return folder_; }

  // Takes every free byte with a filler file: later writes that need a new page fail with ENOSPC
  // (a file's last part-filled page still takes bytes, as on a real disk). False when not mounted.
  bool Fill();
  void Free();  // removes the filler
  // Remounts the disk read-only (a write-protected memory stick, a file system the kernel turned
  // read-only after an error) and writable again. False when not mounted. While a file on it is
  // open for writing the kernel refuses; MakeReadOnly tries again for up to two seconds.
  bool MakeReadOnly();
  bool MakeWritable();

 private:
  QString folder_;
  QString filler_;
  bool mounted_ = false;
};
