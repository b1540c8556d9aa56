/*
 * Hands out room for texts in blocks that blocks_ owns, under 32-bit offsets that run on from
 * block to block. The high 12 bits of an offset pick an entry of slots_, the low 20 bits a byte in
 * that slot, so a block of several slots has an entry for each MiB.
 */
#include "interop/TextStore.h"

#include <algorithm>
#include <cstring>

#include "base/Error.h"
#include "base/LargeBlock.h"

namespace mbgen {

void TextStore::BlockFree::operator()(char* block) const noexcept {
  // Must stay the same test as in append, which picks the allocator by it.
  if (size >= kLargeBlockFrom) {
    FreeLargeBlock(block, size);
  } else {
    delete[] block;
  }
}

TextRef TextStore::add(std::string_view text) {
  if (text.empty()) return {};
  char* bytes = nullptr;
  const std::uint32_t offset = append(text.size(), bytes);
  std::memcpy(bytes, text.data(), text.size());
  return {offset, static_cast<std::uint32_t>(text.size())};
}

std::uint32_t TextStore::append(std::size_t count, char*& bytes) {
  constexpr std::uint64_t kMaxSlots = std::uint64_t{1} << (32 - kSlotBits);
  if (count >= (kMaxSlots << kSlotBits)) {
    throw Error("the table's texts pass 4 GiB, more than any source can hold");
  }
  const std::uint64_t size = count;
  if (end_ + size > blockEnd_) {
    // A new block from the next slot on: the rest of the current one stays unused.
    const std::uint64_t slot = blockEnd_ >> kSlotBits;
    // Rounded up: 1,500,000 bytes need 2 slots.
    const std::uint64_t needed = (size + kSlotMask) >> kSlotBits;
    std::uint64_t slotCount = std::max(needed, slot < kSmallBlocks ? 1 : kLargeSlots);
    // Near the limit a block shrinks to the slots left: at slot 4094 with needed 1, 4 becomes 2.
    // Where needed itself does not fit, the next test throws.
    if (slot + needed <= kMaxSlots) slotCount = std::min(slotCount, kMaxSlots - slot);
    if (slot + slotCount > kMaxSlots) {
      throw Error("the table's texts pass 4 GiB, more than any source can hold");
    }
    const std::size_t blockSize = static_cast<std::size_t>(slotCount) << kSlotBits;
    char* base = blockSize >= kLargeBlockFrom ? static_cast<char*>(AllocateLargeBlock(blockSize))
                                              : new char[blockSize];
    // Owned before push_back, which can throw while it grows.
    std::unique_ptr<char[], BlockFree> block(base, BlockFree{blockSize});
    blocks_.push_back(std::move(block));
    for (std::uint64_t k = 0; k < slotCount; ++k) slots_.push_back(base + (k << kSlotBits));
    end_ = slot << kSlotBits;
    blockEnd_ = end_ + blockSize;
  }
  const auto offset = static_cast<std::uint32_t>(end_);
  bytes = slots_[end_ >> kSlotBits] + (end_ & kSlotMask);
  end_ += size;
  return offset;
}

}  // namespace mbgen
