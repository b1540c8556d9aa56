#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/Error.h"
#include "base/LargeVector.h"

namespace mbgen {

// The number of a free slot, and of a key that has none.
inline constexpr std::uint32_t kNoNumber = 0xFFFFFFFF;

// Numbers the distinct keys of a large input from 0 in the order they are first seen,
// by open addressing: one array of slots, at most `kPercentFull` per cent full, probed
// from the slot the key's hash picks. A table of millions of keys asks for one at every
// row; a map of nodes would cost a miss of the cache at each, a probe here rarely more
// than one.
//
// `Slot` is the caller's: a struct with `std::uint32_t hash`, a well-mixed hash of the key
// that picks the first slot and rules out most others, and `std::uint32_t number`, kNoNumber
// in a free slot (Slot{} is free); beside them what else tells keys apart without
// reading them (a key of a few bytes packed into a number, say). `same(slot)`, asked only
// of a slot of the same hash, says whether it holds the key.
template <typename Slot, unsigned kPercentFull = 50>
class FirstSeenNumbers {
 public:
  static constexpr std::uint32_t kNone = kNoNumber;

  // Room for `expected` keys before the slots grow.
  explicit FirstSeenNumbers(std::size_t expected = 0) {
    if (expected > 0) slots_.resize(CapacityFor(expected));
  }

  // The key's number, or kNone when it has none.
  template <typename Same>
  std::uint32_t find(const Slot& key, Same&& same) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = key.hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.number == kNone) return kNone;
      if (slot.hash == key.hash && same(slot)) return slot.number;
    }
  }

  // The key's number; a new key gets the next one (`added` says so).
  template <typename Same>
  std::uint32_t numberOf(Slot key, Same&& same, bool& added) {
    key.number = count_;
    return numberAs(key, same, added);
  }
  // The number a key was first given: `key.number` when it is new. For numbers of the
  // caller's choosing (the first entry that gives the key).
  template <typename Same>
  std::uint32_t numberAs(const Slot& key, Same&& same, bool& added) {
    if ((static_cast<std::size_t>(count_) + 1) * 100 > slots_.size() * kPercentFull) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = key.hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.number == kNone) {
        if (count_ >= kNone - 1) throw Error("more distinct keys than can be numbered");
        slot = key;
        ++count_;
        added = true;
        return slot.number;
      }
      if (slot.hash == key.hash && same(static_cast<const Slot&>(slot))) {
        added = false;
        return slot.number;
      }
    }
  }

  // Asks memory for the slot a hash picks, some keys before it is looked up.
  void prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  std::uint32_t size() const { return count_; }  // the keys numbered

 private:
  static std::size_t CapacityFor(std::size_t keys) {
    std::size_t capacity = 16;
    while (capacity * kPercentFull < (keys + 1) * 100) capacity *= 2;
    return capacity;
  }
  void grow() {
    LargeVector<Slot> slots(std::max(CapacityFor(count_ + 1), slots_.size() * 2));
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.number == kNone) continue;
      std::size_t at = slot.hash & mask;
      while (slots[at].number != kNone) at = (at + 1) & mask;
      slots[at] = slot;
    }
    slots_.swap(slots);
  }

  LargeVector<Slot> slots_;
  std::uint32_t count_ = 0;
};

}  // namespace mbgen
