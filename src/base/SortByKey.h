#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mbgen {

// Sorts the items of a vector by the 64-bit key that `keyOf` gives each, keeping the order
// of equal ones: a radix sort, one byte at a time from the least significant, passing over
// each byte that all keys share (most of them, for keys of a real table). Sorting by a
// less significant key first and a more significant one after orders by both. Fewer than
// 2^32 items. `scratch` becomes a second vector of their size where a byte needs a pass;
// given to the next sort, it is made once.
template <typename Items, typename KeyOf>
void SortByKey(Items& items, KeyOf keyOf, Items& scratch) {
  const std::size_t n = items.size();
  if (n < 2) return;
  using Counts = std::array<std::uint32_t, 256>;
  std::array<Counts, 8> counts{};
  for (const auto& item : items) {
    const std::uint64_t key = keyOf(item);
    for (unsigned k = 0; k < 8; ++k) ++counts[k][(key >> (8 * k)) & 0xFF];
  }
  const std::uint64_t firstKey = keyOf(items[0]);
  Items& other = scratch;
  for (unsigned k = 0; k < 8; ++k) {
    const unsigned shift = 8 * k;
    if (counts[k][(firstKey >> shift) & 0xFF] == n) continue;  // one value: no order
    if (other.size() != n) other.resize(n);
    std::array<std::size_t, 256> next{};
    std::size_t sum = 0;
    for (unsigned v = 0; v < 256; ++v) {
      next[v] = sum;
      sum += counts[k][v];
    }
    for (const auto& item : items) other[next[(keyOf(item) >> shift) & 0xFF]++] = item;
    items.swap(other);
  }
}

template <typename Items, typename KeyOf>
void SortByKey(Items& items, KeyOf keyOf) {
  Items scratch;
  SortByKey(items, keyOf, scratch);
}

}  // namespace mbgen
