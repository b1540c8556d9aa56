// The open-addressed numbering of keys in first-seen order, and the two helpers beside it
// that its callers lean on: finding repeated texts of a group, and putting items in order.
#include "base/FirstSeenNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/Reorder.h"
#include "base/RepeatedTexts.h"

namespace mbgen {
namespace {

struct Slot {
  std::uint64_t key = 0;
  std::uint32_t hash = 0;
  std::uint32_t number = kNoNumber;
};

// Keys whose hashes collide on purpose (a few hash values for thousands of keys), asked
// for again and again through many growths of the slots: each keeps the number it got
// when first seen, numbers run from 0 without a gap, and an unknown key has none.
TEST(FirstSeenNumbers, NumbersKeysInTheOrderFirstSeenThroughCollisionsAndGrowth) {
  for (const std::uint32_t hashes : {1u, 7u, 1u << 20}) {
    FirstSeenNumbers<Slot> numbers;
    const auto slotOf = [&](std::uint64_t key) {
      return Slot{key, static_cast<std::uint32_t>((key * 2654435761u) % hashes)};
    };
    const auto same = [](std::uint64_t key) {
      return [key](const Slot& slot) { return slot.key == key; };
    };
    EXPECT_EQ(numbers.find(slotOf(5), same(5)), kNoNumber);  // no slots yet
    std::vector<std::uint64_t> firstSeen;
    std::mt19937 random(hashes);
    for (int i = 0; i < 3000; ++i) {
      const std::uint64_t key = random() % 1000 * 977;
      bool added = false;
      const std::uint32_t number = numbers.numberOf(slotOf(key), same(key), added);
      const auto known = std::find(firstSeen.begin(), firstSeen.end(), key);
      EXPECT_EQ(added, known == firstSeen.end());
      if (added) firstSeen.push_back(key);
      ASSERT_EQ(number, std::find(firstSeen.begin(), firstSeen.end(), key) - firstSeen.begin());
    }
    EXPECT_EQ(numbers.size(), firstSeen.size());
    for (std::size_t k = 0; k < firstSeen.size(); ++k) {
      EXPECT_EQ(numbers.find(slotOf(firstSeen[k]), same(firstSeen[k])), k);
    }
    EXPECT_EQ(numbers.find(slotOf(1), same(1)), kNoNumber);  // 1 is no multiple of 977
  }
}

// With numbers of the caller's choosing, a key keeps the first it was given.
TEST(FirstSeenNumbers, AKeyKeepsTheNumberItWasFirstGiven) {
  FirstSeenNumbers<Slot, 66> numbers(4);
  const auto same = [](const Slot& slot) { return slot.key == 42; };
  bool added = false;
  EXPECT_EQ(numbers.numberAs({42, 3, 10}, same, added), 10u);
  EXPECT_TRUE(added);
  EXPECT_EQ(numbers.numberAs({42, 3, 20}, same, added), 10u);
  EXPECT_FALSE(added);
}

// Within a group, each text equal to an earlier one that is kept is marked, the earlier
// one kept; texts of one hash that differ are told apart; a member of hash 0 takes no
// part; groups of none or one member mark nothing.
TEST(RepeatedTexts, MarksEachTextGivenAgainAndOnlyThose) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<int> checked;  // 1: its hash is taken; 0: it is not checked
    bool oneHash;              // every checked member gets the same hash
    std::vector<char> again;
  };
  const std::vector<Case> cases{
      {{}, {}, false, {}},
      {{"a"}, {1}, false, {0}},
      {{"a", "b", "a", "a", "b"}, {1, 1, 1, 1, 1}, false, {0, 0, 1, 1, 1}},
      {{"a", "b", "a", "c", "b"}, {1, 1, 1, 1, 1}, true, {0, 0, 1, 0, 1}},
      {{"a", "a", "a"}, {0, 1, 1}, false, {0, 0, 1}},
      {{"a", "a"}, {1, 0}, true, {0, 0}},
  };
  RepeatedTexts repeated;
  for (const Case& c : cases) {
    const std::vector<char>& again = repeated.find(
        c.texts.size(),
        [&](std::size_t k) -> std::uint32_t {
          if (c.checked[k] == 0) return 0;
          return c.oneHash ? 99 : repeated.hashOf(c.texts[k]);
        },
        [&](std::size_t k) { return std::string_view(c.texts[k]); });
    EXPECT_EQ(again, c.again) << c.texts.size() << " texts";
  }
  EXPECT_NE(repeated.hashOf(""), 0u);
  EXPECT_EQ(repeated.hashOf("甲乙"), repeated.hashOf(std::string("甲乙")));
}

// Items land where the order says, whatever the permutation: the identity, a reversal,
// cycles of every length.
TEST(Reorder, PutsEachItemWhereTheOrderSays) {
  for (const std::size_t n : {0u, 1u, 2u, 17u, 1000u}) {
    std::vector<std::vector<std::uint32_t>> orders(3, std::vector<std::uint32_t>(n));
    for (auto& order : orders) std::iota(order.begin(), order.end(), 0u);
    std::reverse(orders[1].begin(), orders[1].end());
    std::shuffle(orders[2].begin(), orders[2].end(), std::mt19937(static_cast<unsigned>(n)));
    for (const std::vector<std::uint32_t>& order : orders) {
      LargeVector<std::string> items;
      for (std::size_t i = 0; i < n; ++i) items.push_back("item " + std::to_string(i));
      Reorder(items, order);
      ASSERT_EQ(items.size(), n);
      for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(items[k], "item " + std::to_string(order[k]));
    }
  }
}

}  // namespace
}  // namespace mbgen
