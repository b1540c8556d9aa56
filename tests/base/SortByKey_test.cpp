// The stable radix sort by a 64-bit key.
#include "base/SortByKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace mbgen {
namespace {

using Item = std::pair<std::uint64_t, int>;  // a key, and where the item stood

// Keys that differ in one byte, in several, in the highest only, or not at all: the order
// is that of a stable sort by the key.
TEST(SortByKey, OrdersByTheKeyKeepingTheOrderOfEqualOnes) {
  const std::vector<std::vector<std::uint64_t>> cases{
      {},
      {5},
      {7, 7, 7, 7},
      {3, 1, 2, 1, 3, 0},
      {std::uint64_t{1} << 63, 1, std::uint64_t{1} << 63, 0, ~std::uint64_t{0}, 1},
      {0x0102030405060708u, 0x0102030405060707u, 0x0202030405060708u, 0x0102030405060708u,
       0x01020304050607FFu, 0x0001000000000000u},
  };
  for (const std::vector<std::uint64_t>& keys : cases) {
    std::vector<Item> items;
    for (std::size_t i = 0; i < keys.size(); ++i) items.emplace_back(keys[i], static_cast<int>(i));
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.first < b.first; });
    SortByKey(items, [](const Item& item) { return item.first; });
    EXPECT_EQ(items, expected) << ::testing::PrintToString(keys);
  }
}

// A sort by a less significant key, then by a more significant one, orders by both.
TEST(SortByKey, TwoSortsOrderByTwoKeys) {
  std::vector<std::pair<int, int>> items{{2, 1}, {1, 2}, {2, 0}, {1, 1}, {0, 9}, {1, 2}};
  std::vector<std::pair<int, int>> expected = items;
  std::stable_sort(expected.begin(), expected.end());
  SortByKey(items, [](const auto& item) { return static_cast<std::uint64_t>(item.second); });
  SortByKey(items, [](const auto& item) { return static_cast<std::uint64_t>(item.first); });
  EXPECT_EQ(items, expected);
}

}  // namespace
}  // namespace mbgen
