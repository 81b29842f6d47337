#pragma once

// A real pseudo-terminal for the transport tests: the test plays the instrument on the master side,
// the transport opens the slave device by its path through the port resolver.

#include <string>

struct TPtyPair {
  TPtyPair();
  ~TPtyPair();
  TPtyPair(const TPtyPair&) = delete;
  TPtyPair& operator=(const TPtyPair&) = delete;

  void CloseMaster();  // the instrument side goes away, as when an adapter is unplugged

  int Master = -1;
  int Slave = -1;  // held open so the master keeps working while the transport closes and reopens
  std::string Device;
};

// Bytes that the transport put on the line: reads the master until `count` bytes came or `timeoutMs`.
std::string ReadLine(int master, size_t count, int timeoutMs = 2000);

// Number of bytes waiting to be read on `fd` (FIONREAD).
int Waiting(int fd);

// Waits until at least `count` bytes are waiting on `fd` (data crosses a pseudo-terminal
// asynchronously). True when they are.
bool WaitForWaiting(int fd, int count, int timeoutMs = 2000);

// Writes all of `bytes` to `fd`.
void WriteAll(int fd, const std::string& bytes);
