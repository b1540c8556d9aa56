#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace mbgen {

// Where a text stands in a TextStore: eight bytes, where a string would take 32 and often
// a block of the heap besides.
struct TextRef {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// The texts of a table of millions of entries, in blocks that never move, so that each
// entry holds a TextRef instead of strings of its own. A text is never split between two
// blocks; a text longer than a block gets a block of its own size. The first blocks are of
// 1 MiB; a store past them takes blocks of 4 MiB on huge pages, where texts read out of
// order miss the address cache far less. The store holds at most 4 GiB, far beyond any
// table a source can hold.
class TextStore {
 public:
  TextStore() = default;
  TextStore(TextStore&&) noexcept = default;
  TextStore& operator=(TextStore&&) noexcept = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Throws Error when the store would pass 4 GiB.
  TextRef add(std::string_view text);
  std::string_view operator[](TextRef ref) const {
    if (ref.size == 0) return {};
    return {at(ref.offset), ref.size};
  }
  // Room for `count` bytes (not 0) in one block, for the caller to write: their offset,
  // and in `bytes` where the first of them is. Throws Error as add does.
  std::uint32_t append(std::size_t count, char*& bytes);
  // Where the bytes from `offset` on stand, up to the end of what was added there.
  const char* at(std::uint32_t offset) const {
    return slots_[offset >> kSlotBits] + (offset & kSlotMask);
  }
  std::size_t bytes() const { return static_cast<std::size_t>(slots_.size()) << kSlotBits; }

 private:
  static constexpr unsigned kSlotBits = 20;  // a block is one or more slots of 1 MiB
  static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr std::uint64_t kSmallBlocks = 4;  // of one slot, before the large ones
  static constexpr std::uint64_t kLargeSlots = 4;   // a large block's slots

  struct BlockFree {
    std::size_t size = 0;
    void operator()(char* block) const noexcept;
  };
  std::vector<std::unique_ptr<char[], BlockFree>> blocks_;
  std::vector<char*> slots_;  // each slot of 1 MiB: where its bytes are
  std::uint64_t end_ = 0;     // the first free offset
  std::uint64_t blockEnd_ = 0;
};

}  // namespace mbgen
