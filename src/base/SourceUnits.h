#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/InputFile.h"
#include "base/LargeBlock.h"

namespace mbgen {

// Leaves new elements uninitialised: a source buffer is filled by read() at once, and
// zeroing hundreds of megabytes first would cost as much as reading them. A large buffer
// gets a block of its own in huge pages.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  using std::allocator<T>::allocator;
  T* allocate(std::size_t n) {
    if (n >= kLargeBlockFrom / sizeof(T)) {
      if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
      return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
    }
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n >= kLargeBlockFrom / sizeof(T)) {
      FreeLargeBlock(p, n * sizeof(T));
    } else {
      std::allocator<T>::deallocate(p, n);
    }
  }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A source as its 16-bit little-endian units; unit 0 is the first two bytes. A trailing
// odd byte is never read.
using SourceUnits = std::vector<char16_t, UninitialisedAllocator<char16_t>>;

// The first units of a source, and how many it has in all.
struct SourceHead {
  SourceUnits units;
  std::size_t totalUnits = 0;
  std::size_t totalBytes = 0;  // a trailing odd byte included
};

// Reads the whole file. Throws Error with the reason ("cannot open: ...", "is a folder",
// "is a device", "read failed: ...") when it cannot. A source of 2^31 units or more is
// refused, since positions in a source are signed 32-bit; a stream, before more of it is
// read. A large regular file is read in pieces on up to `threads` threads at once. Once
// `stop` is set, reading ends within a few megabytes and what has been read is of no use.
SourceUnits LoadSourceUnits(const std::string& path, std::size_t threads = 1,
                            const std::atomic<bool>* stop = nullptr);
// The same from a file opened already: a regular file from its start, a stream from
// where it stands.
SourceUnits LoadSourceUnits(const InputFile& file, std::size_t threads = 1,
                            const std::atomic<bool>* stop = nullptr);

// At most maxUnits units from the start (all of a source that is not a regular file).
SourceHead LoadSourceHead(const std::string& path, std::size_t maxUnits);
SourceHead LoadSourceHead(const InputFile& file, std::size_t maxUnits);

// The bytes of a file, for texts that are not sources yet (import). Errors as above; at
// most kMaxInputBytes.
std::string ReadFileBytes(const std::string& path);

// Units read from a little-endian file in the machine's order, in place.
void FixSourceByteOrder(char16_t* units, std::size_t count);

// The same from bytes already in memory (tests, fuzzing).
SourceUnits UnitsFromBytes(const void* data, std::size_t size);

}  // namespace mbgen
