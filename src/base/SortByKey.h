#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ParallelFor.h"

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

// The same sort, and so the same order, on at most `threads` threads: the items are cut
// into shares, one a thread; for each byte that needs a pass, each share's bytes are
// counted on its thread, and each thread then moves its share's items to their places,
// those of an earlier share before those of a later one of the same byte. Below some
// hundred thousand items, or on one thread, it is SortByKey.
template <typename Items, typename KeyOf>
void SortByKeyAtOnce(Items& items, KeyOf keyOf, Items& scratch, std::size_t threads) {
  const std::size_t n = items.size();
  constexpr std::size_t kLeastShare = std::size_t{1} << 16;
  const std::size_t shares = std::min(threads, n / kLeastShare);
  if (shares < 2) {
    SortByKey(items, keyOf, scratch);
    return;
  }
  using Counts = std::array<std::uint32_t, 256>;
  const auto begin = [&](std::size_t s) { return n * s / shares; };
  // Of each share, the counts of every byte of the keys: the bytes that need no pass
  // are those where one value is every key's.
  std::vector<std::array<Counts, 8>> counts(shares);
  ParallelFor(threads, shares, [&](std::size_t s) {
    std::array<Counts, 8>& c = counts[s];
    for (std::size_t i = begin(s); i < begin(s + 1); ++i) {
      const std::uint64_t key = keyOf(items[i]);
      for (unsigned k = 0; k < 8; ++k) ++c[k][(key >> (8 * k)) & 0xFF];
    }
  });
  std::array<bool, 8> passes{};
  {
    const std::uint64_t firstKey = keyOf(items[0]);
    for (unsigned k = 0; k < 8; ++k) {
      std::size_t same = 0;
      for (std::size_t s = 0; s < shares; ++s) same += counts[s][k][(firstKey >> (8 * k)) & 0xFF];
      passes[k] = same != n;
    }
  }
  std::vector<Counts> share(shares);  // of the byte of this pass
  Items& other = scratch;
  bool moved = false;  // the first counts are no longer of the items where they stand
  for (unsigned k = 0; k < 8; ++k) {
    if (!passes[k]) continue;
    const unsigned shift = 8 * k;
    ParallelFor(threads, shares, [&](std::size_t s) {
      Counts& c = share[s];
      if (!moved) {
        c = counts[s][k];
        return;
      }
      c.fill(0);
      for (std::size_t i = begin(s); i < begin(s + 1); ++i) ++c[(keyOf(items[i]) >> shift) & 0xFF];
    });
    if (other.size() != n) other.resize(n);
    // Where each share's items of each value go: after every item of a lower value, and
    // after those of the same value of the shares before.
    std::vector<std::array<std::size_t, 256>> next(shares);
    std::size_t sum = 0;
    for (unsigned v = 0; v < 256; ++v) {
      for (std::size_t s = 0; s < shares; ++s) {
        next[s][v] = sum;
        sum += share[s][v];
      }
    }
    ParallelFor(threads, shares, [&](std::size_t s) {
      std::array<std::size_t, 256>& to = next[s];
      for (std::size_t i = begin(s); i < begin(s + 1); ++i) {
        other[to[(keyOf(items[i]) >> shift) & 0xFF]++] = items[i];
      }
    });
    items.swap(other);
    moved = true;
  }
}

template <typename Items, typename KeyOf>
void SortByKey(Items& items, KeyOf keyOf) {
  Items scratch;
  SortByKey(items, keyOf, scratch);
}

}  // namespace mbgen
