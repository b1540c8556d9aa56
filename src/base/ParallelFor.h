#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace mbgen {

// Runs task(0), ..., task(count - 1) on at most `threads` threads, the calling thread
// among them, and returns when every task has ended. Tasks are taken in ascending order
// as threads become free. When tasks throw, the exception of the lowest-numbered one is
// rethrown, so the outcome does not depend on which thread was faster. A thread that
// cannot be started only means fewer threads.
void ParallelFor(std::size_t threads, std::size_t count,
                 const std::function<void(std::size_t)>& task);

// Where share `k` of `shares` equal shares of `count` things begins and ends: the cuts
// of work split among threads, each count * at / shares, worked out so that it never wraps
// (the remainder times `at` stays below shares^2).
inline std::pair<std::size_t, std::size_t> ShareOf(std::size_t k, std::size_t shares,
                                                   std::size_t count) {
  const auto cut = [&](std::size_t at) {
    return count / shares * at + count % shares * at / shares;
  };
  return {cut(k), cut(k + 1)};
}

}  // namespace mbgen
