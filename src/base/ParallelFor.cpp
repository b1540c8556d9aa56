/*
 * Hands out task numbers from one shared atomic counter to the calling thread and its helpers,
 * which run the same loop until the numbers run out. A task that throws does not stop the others;
 * the failure kept is rethrown at the end.
 */
#include "base/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace mbgen {

void ParallelFor(std::size_t threads, std::size_t count,
                 const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::size_t failedTask = count;
  std::exception_ptr failure;
  auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        task(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        // Tasks 7 and 3 may fail in either order: 3 replaces 7, but 7 does not replace 3.
        if (i < failedTask) {
          failedTask = i;
          failure = std::current_exception();
        }
      }
    }
  };

  std::vector<std::thread> helpers;
  const std::size_t wanted = std::min(threads, count);
  if (wanted > 1) {
    try {
      helpers.reserve(wanted - 1);
      for (std::size_t t = 1; t < wanted; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: those that started and this one do all the tasks.
    } catch (const std::bad_alloc&) {
    }
  }
  work();
  // The helpers use this call's locals by reference, so they must all end before it returns or
  // throws.
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mbgen
