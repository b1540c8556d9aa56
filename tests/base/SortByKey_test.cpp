// The stable radix sort by a 64-bit key.
#include "base/SortByKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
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

// On several threads the order is the one of one thread, for keys whose bytes differ in
// the low bytes only, in the high ones only, in every byte, in one byte between shares
// only, or not at all, and for counts of items that do not cut evenly into shares.
TEST(SortByKey, OnSeveralThreadsGivesTheOrderOfOne) {
  struct Case {
    const char* what;
    std::size_t items;
    std::function<std::uint64_t(std::mt19937_64&, std::size_t)> key;
  };
  const std::vector<Case> cases{
      {"low bytes", 300001, [](std::mt19937_64& r, std::size_t) { return r() & 0xFFFF; }},
      {"high bytes", 262144, [](std::mt19937_64& r, std::size_t) { return r() & ~0xFFFFFFull; }},
      {"every byte", 400003, [](std::mt19937_64& r, std::size_t) { return r(); }},
      {"few values", 300000, [](std::mt19937_64& r, std::size_t) { return r() % 3 << 40; }},
      {"by share", 300000,
       [](std::mt19937_64&, std::size_t i) { return std::uint64_t{299999 - i} / 70000 << 8; }},
      {"one value", 200000, [](std::mt19937_64&, std::size_t) { return std::uint64_t{42}; }},
      {"too few to share", 1000, [](std::mt19937_64& r, std::size_t) { return r(); }},
  };
  for (const Case& c : cases) {
    std::mt19937_64 random(7);
    std::vector<Item> items;
    for (std::size_t i = 0; i < c.items; ++i)
      items.emplace_back(c.key(random, i), static_cast<int>(i));
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.first < b.first; });
    for (const std::size_t threads : {1u, 2u, 3u, 7u}) {
      std::vector<Item> sorted = items;
      std::vector<Item> scratch;
      SortByKeyAtOnce(
          sorted, [](const Item& item) { return item.first; }, scratch, threads);
      EXPECT_TRUE(sorted == expected) << c.what << ", " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace mbgen
