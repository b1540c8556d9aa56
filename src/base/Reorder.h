#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/Error.h"
#include "base/LargeVector.h"

namespace mbgen {

// Puts items[order[k]] at k for every k; `order` is a permutation of the indices.
// In place, position after position: the item due there is swapped in from where it is
// now. Unlike following the permutation's cycles, each step's reads do not wait for the
// last one's, so they are asked for well ahead; and an item already in its place is not
// moved. A second array of the items would cost their whole size again (32 bytes an
// entry of a foreign table), this walk 8 bytes an item. Measured on the imports of 4
// million rime rows and 2 million ibus rows it costs 0.13 s where a gathering copy costs
// 0.17 s and 43 MB more at the peak (rime, whose entries mostly keep their place), and
// 0.035 s where the copy costs 0.024 s (ibus, whose entries all move).
template <typename T, typename Order>
void Reorder(LargeVector<T>& items, const Order& order) {
  const std::size_t n = items.size();
  if (n > 0xFFFFFFFFu) throw Error("too many items to put in order");
  LargeVector<std::uint32_t> where(n);  // of each item as it stood: where it is now
  LargeVector<std::uint32_t> who(n);    // of each place: the item there now
  for (std::uint32_t i = 0; i < n; ++i) where[i] = who[i] = i;
  constexpr std::size_t kAhead = 16;
  for (std::size_t p = 0; p < n; ++p) {
    if (p + 2 * kAhead < n) __builtin_prefetch(&where[order[p + 2 * kAhead]]);
    if (p + kAhead < n) {
      const std::uint32_t at = where[order[p + kAhead]];
      __builtin_prefetch(&items[at], 1);
      __builtin_prefetch(&who[at], 1);
    }
    const std::uint32_t q = where[order[p]];
    if (q == p) continue;
    std::swap(items[p], items[q]);
    const std::uint32_t displaced = who[p];
    who[q] = displaced;
    where[displaced] = q;
  }
}

}  // namespace mbgen
