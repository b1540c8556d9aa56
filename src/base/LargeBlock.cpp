#include "base/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace mbgen {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) {
  if (bytes > SIZE_MAX - kHugePage) throw std::bad_alloc();
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  if (size > SIZE_MAX - kHugePage) throw std::bad_alloc();
  // Map a huge page more than needed and give back what lies outside an aligned block.
  void* mapped =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const std::size_t before =
      (kHugePage - reinterpret_cast<std::uintptr_t>(mapped) % kHugePage) % kHugePage;
  char* const block = static_cast<char*>(mapped) + before;
  if (before > 0) ::munmap(mapped, before);
  const std::size_t after = kHugePage - before;
  if (after > 0) ::munmap(block + size, after);
  ::madvise(block, size, MADV_HUGEPAGE);  // only advice: without it the block still works
  return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
  if (block != nullptr) ::munmap(block, Rounded(bytes));
}

}  // namespace mbgen
