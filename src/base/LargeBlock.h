#pragma once

#include <cstddef>

namespace mbgen {

// Memory for one large buffer (a source of many megabytes), mapped on its own and asking
// the system for huge pages: filling it then costs a page fault per 2 MB instead of one
// per 4 KB, which is most of what reading a large file into memory costs. Throws
// std::bad_alloc when there is no room. Free it with the same size. A block written in
// many places at once a little at a time (the buckets of a scan) asks for small pages
// instead, so that it takes memory only as it fills.
enum class BlockPages { Huge, Small };
void* AllocateLargeBlock(std::size_t bytes, BlockPages pages = BlockPages::Huge);
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

// Where one run frees large blocks and asks for others, as an import does from stage to
// stage: keeps up to `limit` bytes of the blocks freed from now on (0, the default, keeps
// none and gives back those kept), and cuts the blocks asked for from them where one is
// large enough. The pages of a block kept stay the process's, already written, where a
// block mapped anew costs the system zeroing each page as it is first touched; a block
// taken again holds what its last user left (as a block of the heap does).
void ReuseFreedLargeBlocks(std::size_t limit);
// Gives back the blocks kept so far, reuse staying on: before a stage that takes its
// memory from the heap, where the blocks kept would only add to the peak.
void GiveBackFreedLargeBlocks();

// Gives the heap's free pages back to the system. The heap keeps what is freed for the
// buffers to come, so the buffers of a few megabytes that threads fill and then free (the
// pieces of a source read apart) would stay held beside whatever takes their place.
void GiveBackFreedHeap() noexcept;

// From this size on a buffer is worth a block of its own.
inline constexpr std::size_t kLargeBlockFrom = std::size_t{4} << 20;

}  // namespace mbgen
