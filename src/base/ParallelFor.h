#pragma once

#include <cstddef>
#include <functional>

namespace mbgen {

// Runs task(0), ..., task(count - 1) on at most `threads` threads, the calling thread
// among them, and returns when every task has ended. Tasks are taken in ascending order
// as threads become free. When tasks throw, the exception of the lowest-numbered one is
// rethrown, so the outcome does not depend on which thread was faster. A thread that
// cannot be started only means fewer threads.
void ParallelFor(std::size_t threads, std::size_t count,
                 const std::function<void(std::size_t)>& task);

}  // namespace mbgen
