#pragma once

#include <cstddef>

namespace mbgen {

// Memory for one large buffer (a source of many megabytes), mapped on its own and asking
// the system for huge pages: filling it then costs a page fault per 2 MB instead of one
// per 4 KB, which is most of what reading a large file into memory costs. Throws
// std::bad_alloc when there is no room. Free it with the same size.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

// From this size on a buffer is worth a block of its own.
inline constexpr std::size_t kLargeBlockFrom = std::size_t{4} << 20;

}  // namespace mbgen
