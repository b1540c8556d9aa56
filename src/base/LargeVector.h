#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "base/LargeBlock.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MBGEN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MBGEN_SANITIZED 1
#endif
#endif

namespace mbgen {

// An allocator that gives an array of many megabytes a block of its own on huge pages
// (AllocateLargeBlock) and smaller ones to the heap. The arrays of a table of millions of
// entries are walked out of order; on huge pages those walks miss the address cache far
// less, and filling them costs a page fault per 2 MB instead of per 4 KB.
template <class T>
class LargeBlockAllocator {
 public:
  using value_type = T;

  LargeBlockAllocator() = default;
  template <class U>
  explicit LargeBlockAllocator(const LargeBlockAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (Large(n)) return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (Large(n)) {
      FreeLargeBlock(p, n * sizeof(T));
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  template <class U>
  bool operator==(const LargeBlockAllocator<U>& /*other*/) const noexcept {
    return true;
  }

 private:
  static bool Large(std::size_t n) {
#if defined(MBGEN_SANITIZED)
    // Under the sanitizers every array comes from the heap, where they watch its bounds.
    static_cast<void>(n);
    return false;
#else
    return n * sizeof(T) >= kLargeBlockFrom;
#endif
  }
};

// A vector for the arrays of millions of entries.
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace mbgen
