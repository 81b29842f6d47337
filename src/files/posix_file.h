#pragma once

#include <QString>
#include <QtGlobal>

// Thin wrappers over the POSIX file calls, used wherever the program must know exactly how many
// bytes reached a file and which error stopped it. Each returns 0 or the error number; EINTR is
// retried. No file descriptor outlives the operation that opened it.

// open(2) of `path` (the file system's encoding of the name) with O_CLOEXEC added; mode 0666
// (before the umask) when the file is created.
int OpenFile(const QString& path, int flags, int* fd);

// Writes all `size` bytes, continuing after short writes. `*written` receives the count that
// reached the file, also when an error stopped the writing part-way.
int WriteAll(int fd, const char* data, qsizetype size, qsizetype* written);

// Asks the system to put the file's data on the disk. Files that cannot be synced (devices,
// pipes) count as synced.
int SyncFile(int fd);

// close(2). An interrupted close has released the descriptor all the same on Linux, so EINTR is
// not an error and is never retried.
int CloseFile(int fd);

// Opens `path` with `flags` (O_WRONLY plus O_APPEND or O_CREAT | O_TRUNC), writes all of `bytes`,
// puts them on the disk and closes the file. Returns "" or the error text of the first failure.
QString WriteFileWhole(const QString& path, int flags, const QByteArray& bytes);
