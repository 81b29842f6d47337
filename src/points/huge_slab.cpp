#include "points/huge_slab.h"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

THugeSlab::THugeSlab() {
  // Twice the size, then the unaligned ends are given back: mmap only promises page alignment.
  void* const p = mmap(nullptr, 2 * kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + kBytes - 1) & ~std::uintptr_t(kBytes - 1);
  if (aligned > start) munmap(p, aligned - start);
  if (aligned + kBytes < start + 2 * kBytes)
    munmap(reinterpret_cast<void*>(aligned + kBytes), start + kBytes - aligned);
  data_ = reinterpret_cast<void*>(aligned);
  // Only a request: without huge pages the memory works the same, page by page.
  madvise(data_, kBytes, MADV_HUGEPAGE);
}

THugeSlab::~THugeSlab() {
  if (data_) munmap(data_, kBytes);
}

THugeSlab::THugeSlab(THugeSlab&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
