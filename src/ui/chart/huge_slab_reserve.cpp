#include "ui/chart/huge_slab_reserve.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Guards the ready slabs: one thread makes them, another takes them.
std::mutex readyMutex;
std::vector<THugeSlab> ready;

}  // namespace

bool PrepareHugeSlab(std::size_t most) {
  {
    const std::lock_guard lock(readyMutex);
    if (ready.size() >= most) return false;
  }
  THugeSlab slab;  // mapped and cleared outside the lock: that is the slow part
  if (!slab.Data()) return false;
  // Writing one byte of every page makes the kernel back and clear it now (one huge page, or
  // every small one when there are no huge pages).
  auto* bytes = static_cast<volatile unsigned char*>(slab.Data());
  for (std::size_t at = 0; at < THugeSlab::kBytes; at += 4096) bytes[at] = 0;
  const std::lock_guard lock(readyMutex);
  ready.push_back(std::move(slab));
  return true;
}

THugeSlab TakeHugeSlab() {
  {
    const std::lock_guard lock(readyMutex);
    if (!ready.empty()) {
      THugeSlab slab = std::move(ready.back());
      ready.pop_back();
      return slab;
    }
  }
  return THugeSlab();
}

std::size_t ReleaseReadyHugeSlabs() {
  std::vector<THugeSlab> freed;
  {
    const std::lock_guard lock(readyMutex);
    freed.swap(ready);
  }
  return freed.size();  // unmapped here, outside the lock
}
