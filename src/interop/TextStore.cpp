#include "interop/TextStore.h"

#include <cstring>

#include "base/Error.h"

namespace mbgen {

TextRef TextStore::add(std::string_view text) {
  if (text.empty()) return {};
  const std::uint64_t size = text.size();
  if (end_ + size > blockEnd_) {
    // A new block from the next slot on: the rest of the current one stays unused.
    const std::uint64_t slot = blockEnd_ >> kSlotBits;
    const std::uint64_t slotCount = (size + kSlotMask) >> kSlotBits;
    constexpr std::uint64_t kMaxSlots = std::uint64_t{1} << (32 - kSlotBits);
    if (slot + slotCount > kMaxSlots) {
      throw Error("the table's texts pass 4 GiB, more than any source can hold");
    }
    const std::size_t blockSize = static_cast<std::size_t>(slotCount) << kSlotBits;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    char* base = blocks_.back().get();
    for (std::uint64_t k = 0; k < slotCount; ++k) slots_.push_back(base + (k << kSlotBits));
    end_ = slot << kSlotBits;
    blockEnd_ = end_ + blockSize;
  }
  const TextRef ref{static_cast<std::uint32_t>(end_), static_cast<std::uint32_t>(size)};
  std::memcpy(slots_[end_ >> kSlotBits] + (end_ & kSlotMask), text.data(), text.size());
  end_ += size;
  return ref;
}

}  // namespace mbgen
