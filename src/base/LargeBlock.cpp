#include "base/LargeBlock.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mbgen {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) {
  if (bytes > SIZE_MAX - kHugePage) throw std::bad_alloc();
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// The blocks freed while reuse is on, each of a whole number of huge pages, and at most
// `limit` bytes of them: the next block asked for is cut from one of them instead of
// being mapped anew, whose every page the system would zero on its first touch. The
// bytes of a block taken again are what its last user left.
struct FreedBlocks {
  struct Block {
    char* at;
    std::size_t size;
  };
  std::mutex mutex;
  std::vector<Block> blocks;
  std::size_t bytes = 0;
  std::size_t limit = 0;  // 0: every block is given back at once

  // A freed block of at least `size` bytes, cut to it; null when none is that large.
  void* takeOne(std::size_t size) {
    auto best = blocks.end();
    for (auto b = blocks.begin(); b != blocks.end(); ++b) {
      if (b->size >= size && (best == blocks.end() || b->size < best->size)) best = b;
    }
    if (best == blocks.end()) return nullptr;
    char* const at = best->at;
    if (best->size == size) {
      blocks.erase(best);
    } else {
      best->at += size;  // the rest stays, itself a whole number of huge pages
      best->size -= size;
    }
    bytes -= size;
    return at;
  }

  // Moves the pages of the blocks kept, the largest first, into `area` (mapped anew, not
  // yet touched) from its start, until it is full or none is left.
  void moveInto(char* area, std::size_t size) {
    std::sort(blocks.begin(), blocks.end(),
              [](const Block& a, const Block& b) { return a.size < b.size; });
    std::size_t filled = 0;
    while (filled < size && !blocks.empty()) {
      Block& b = blocks.back();
      const std::size_t part = std::min(b.size, size - filled);
      void* const moved = ::mremap(b.at, part, part, MREMAP_MAYMOVE | MREMAP_FIXED, area + filled);
      if (moved == MAP_FAILED) break;  // the rest of the area is fresh pages
      filled += part;
      bytes -= part;
      if (part == b.size) {
        blocks.pop_back();
      } else {
        b.at += part;
        b.size -= part;
      }
    }
  }

  // Keeps a freed block where there is room for it.
  bool keep(char* at, std::size_t size) {
    const std::lock_guard lock(mutex);
    if (limit == 0 || size > limit - std::min(limit, bytes)) return false;
    blocks.push_back({at, size});
    bytes += size;
    return true;
  }

  void setLimit(std::size_t newLimit) {
    std::vector<Block> given;
    {
      const std::lock_guard lock(mutex);
      limit = newLimit;
      while (bytes > limit) {
        given.push_back(blocks.front());
        bytes -= blocks.front().size;
        blocks.erase(blocks.begin());
      }
    }
    for (const Block& b : given) ::munmap(b.at, b.size);
  }
};

// Never destroyed: a block may be freed while the program ends.
FreedBlocks& Freed() {
  static FreedBlocks* const freed = new FreedBlocks;
  return *freed;
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes, BlockPages pages) {
  const std::size_t size = Rounded(bytes);
  if (size > SIZE_MAX - kHugePage) throw std::bad_alloc();
  const int advice = pages == BlockPages::Huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE;
  FreedBlocks& freed = Freed();
  const std::lock_guard lock(freed.mutex);
  if (void* reused = freed.takeOne(size)) {
    ::madvise(reused, size, advice);
    return reused;
  }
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
  ::madvise(block, size, advice);  // only advice: without it the block still works
  // No block kept is large enough: their pages make up what they can of this one.
  freed.moveInto(block, size);
  return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  if (!Freed().keep(static_cast<char*>(block), size)) ::munmap(block, size);
}

void ReuseFreedLargeBlocks(std::size_t limit) {
  Freed().setLimit(limit);
}

void GiveBackFreedLargeBlocks() {
  FreedBlocks& freed = Freed();
  std::size_t limit = 0;
  {
    const std::lock_guard lock(freed.mutex);
    limit = freed.limit;
  }
  freed.setLimit(0);
  freed.setLimit(limit);
}

void GiveBackFreedHeap() noexcept {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace mbgen
