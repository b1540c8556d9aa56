// Large blocks, and the reuse of those freed within one run.
#include "base/LargeBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace mbgen {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

char* Filled(std::size_t bytes, char value) {
  char* block = static_cast<char*>(AllocateLargeBlock(bytes));
  std::memset(block, value, bytes);
  return block;
}

bool All(const char* at, std::size_t bytes, char value) {
  return std::all_of(at, at + bytes, [value](char c) { return c == value; });
}

// Turns reuse on for one test and off again after it, whatever it asserts.
class ReusedBlocks : public ::testing::Test {
 protected:
  void SetUp() override { ReuseFreedLargeBlocks(64 * kMiB); }
  void TearDown() override { ReuseFreedLargeBlocks(0); }
};

// A freed block is cut into the smaller blocks asked for next, each keeping the pages
// (and bytes) it had; what is left of it is asked for last.
TEST_F(ReusedBlocks, AFreedBlockIsCutIntoTheNextOnes) {
  char* const freed = Filled(16 * kMiB, 'a');
  FreeLargeBlock(freed, 16 * kMiB);
  char* const first = static_cast<char*>(AllocateLargeBlock(5 * kMiB));  // 6 MiB of pages
  char* const second = static_cast<char*>(AllocateLargeBlock(10 * kMiB));
  EXPECT_EQ(first, freed);
  EXPECT_EQ(second, freed + 6 * kMiB);
  EXPECT_TRUE(All(first, 5 * kMiB, 'a'));
  EXPECT_TRUE(All(second, 10 * kMiB, 'a'));
  FreeLargeBlock(first, 5 * kMiB);
  FreeLargeBlock(second, 10 * kMiB);
}

// A block larger than any kept gets their pages, the largest first, and fresh zeroed
// pages for the rest; nothing of the kept ones is given out twice.
TEST_F(ReusedBlocks, ABlockLargerThanAnyKeptIsMadeOfThem) {
  char* const small = Filled(4 * kMiB, 's');
  char* const large = Filled(8 * kMiB, 'l');
  FreeLargeBlock(small, 4 * kMiB);
  FreeLargeBlock(large, 8 * kMiB);
  char* const joined = static_cast<char*>(AllocateLargeBlock(20 * kMiB));
  EXPECT_TRUE(All(joined, 8 * kMiB, 'l'));
  EXPECT_TRUE(All(joined + 8 * kMiB, 4 * kMiB, 's'));
  EXPECT_TRUE(All(joined + 12 * kMiB, 8 * kMiB, '\0'));
  std::memset(joined, 'j', 20 * kMiB);  // every page is the block's own
  char* const after = static_cast<char*>(AllocateLargeBlock(4 * kMiB));
  EXPECT_TRUE(All(after, 4 * kMiB, '\0'));
  FreeLargeBlock(joined, 20 * kMiB);
  FreeLargeBlock(after, 4 * kMiB);
}

// A block past the room left, and the blocks given back, are not kept: what is asked for
// after them is fresh, zeroed pages.
TEST_F(ReusedBlocks, BlocksPastTheLimitAndThoseGivenBackAreNotKept) {
  char* const over = Filled(80 * kMiB, 'o');
  FreeLargeBlock(over, 80 * kMiB);
  char* const fresh = static_cast<char*>(AllocateLargeBlock(80 * kMiB));
  EXPECT_TRUE(All(fresh, 80 * kMiB, '\0'));
  std::memset(fresh, 'f', 80 * kMiB);
  FreeLargeBlock(fresh, 80 * kMiB);

  char* const kept = Filled(8 * kMiB, 'k');
  FreeLargeBlock(kept, 8 * kMiB);
  GiveBackFreedLargeBlocks();
  char* const again = static_cast<char*>(AllocateLargeBlock(8 * kMiB));
  EXPECT_TRUE(All(again, 8 * kMiB, '\0'));
  std::memset(again, 'a', 8 * kMiB);
  FreeLargeBlock(again, 8 * kMiB);
  // Reuse stays on after the blocks are given back.
  char* const reused = static_cast<char*>(AllocateLargeBlock(8 * kMiB));
  EXPECT_TRUE(All(reused, 8 * kMiB, 'a'));
  FreeLargeBlock(reused, 8 * kMiB);
}

// Without reuse (the default) a freed block is given back at once.
TEST(LargeBlock, WithoutReuseEveryBlockIsFresh) {
  char* const first = Filled(8 * kMiB, 'x');
  FreeLargeBlock(first, 8 * kMiB);
  char* const second = static_cast<char*>(AllocateLargeBlock(8 * kMiB));
  EXPECT_TRUE(All(second, 8 * kMiB, '\0'));
  FreeLargeBlock(second, 8 * kMiB);
}

}  // namespace
}  // namespace mbgen
