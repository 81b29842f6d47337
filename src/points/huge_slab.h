#pragma once

#include <cstddef>

// A 2 MB piece of memory, aligned to 2 MB, that the kernel is asked to back with one huge page.
// A replayed log fills hundreds of megabytes of points at once: with 4 KB pages every 4 KB costs a
// page fault, which takes longer than storing the points themselves.
class THugeSlab {
 public:
  static constexpr std::size_t kBytes = std::size_t(2) << 20;

  THugeSlab();  // maps the memory; Data() is null when that failed
  ~THugeSlab();
  THugeSlab(THugeSlab&& other) noexcept;
  // std::vector only move-constructs its slabs; nothing assigns one.
  THugeSlab& operator=(THugeSlab&&) = delete;
  THugeSlab(const THugeSlab&) = delete;
  THugeSlab& operator=(const THugeSlab&) = delete;

  void* Data() const { return data_; }

 private:
  void* data_ = nullptr;
};
