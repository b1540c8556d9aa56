#include "base/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace mbgen {
namespace {

TEST(ParallelFor, RunsEveryTaskOnce) {
  for (std::size_t threads : {1u, 2u, 8u}) {
    std::vector<std::atomic<int>> runs(100);
    ParallelFor(threads, runs.size(), [&](std::size_t i) { ++runs[i]; });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
  }
}

TEST(ParallelFor, RethrowsTheFailureOfTheLowestTask) {
  // Whichever thread fails first, the caller sees the failure of the first task in order,
  // after every task has ended.
  for (std::size_t threads : {1u, 3u, 8u}) {
    std::atomic<int> ended{0};
    try {
      ParallelFor(threads, 40, [&](std::size_t i) {
        ++ended;
        if (i % 10 == 7) throw std::runtime_error("task " + std::to_string(i));
      });
      ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "task 7");
    }
    EXPECT_EQ(ended.load(), 40);
  }
}

}  // namespace
}  // namespace mbgen
