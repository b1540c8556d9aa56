#pragma once

#include <algorithm>
#include <cstddef>

namespace mbgen {

// How many threads a run may use. Work is split only into shares of at least minUnits
// units, so a small source runs on one thread whatever the count.
struct Jobs {
  std::size_t threads = 1;
  std::size_t minUnits = std::size_t{1} << 16;

  // The threads worth using on `units` units of work, from 1 to `threads`.
  std::size_t threadsFor(std::size_t units) const {
    const std::size_t worth = minUnits == 0 ? units : units / minUnits;
    return std::max<std::size_t>(1, std::min(threads, worth));
  }
};

}  // namespace mbgen
