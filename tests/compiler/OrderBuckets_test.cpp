#include "compiler/OrderBuckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "format/CompareSortKeys.h"
#include "support/wsRecord.h"

namespace mbgen {
namespace {

using test::ComparePendingEntries;
using test::FormatEntryNumber;
using test::MakePendingRecord;

int Sign(int v) {
  return (v > 0) - (v < 0);
}

// The order of the reference, which the comparison without sort keys must give too.
int Compare(std::u16string_view a, std::uint32_t na, std::u16string_view b, std::uint32_t nb) {
  const int reference =
      Sign(ComparePendingEntries(MakePendingRecord(a, na, u"词"), MakePendingRecord(b, nb, u"词")));
  EXPECT_EQ(Sign(CompareSortKeys(a, na, b, nb)), reference);
  return reference;
}

TEST(ComparePendingEntries, OrdersByFoldedCodeThenEntryNumber) {
  EXPECT_LT(Compare(u"aba", 1, u"ab_", 2), 0);  // folded A (0x41) is below _ (0x5F)
  EXPECT_LT(Compare(u"z", 5, u"zg", 1), 0);     // a prefix goes first
  EXPECT_LT(Compare(u"zg", 9, u"zg", 10), 0);   // numbers right-aligned compare as numbers
  EXPECT_GT(Compare(u"zg", 10, u"zg", 9), 0);
  EXPECT_LT(Compare(u"aB", 2, u"ab", 3), 0);  // equal but for case: source order
  EXPECT_GT(Compare(u"ab", 2, u"aB", 1), 0);
  EXPECT_EQ(Compare(u"ab", 1, u"ab", 1), 0);
  EXPECT_LT(Compare(u"a\x01", 1, u"a", 2), 0);  // a control unit sorts before the blank of "%8d"
  EXPECT_EQ(MakePendingRecord(u"zg", 3, u"词").SortKey, u"zg       3");
  EXPECT_EQ(FormatEntryNumber(123456789), u"123456789");
}

// Codes of ASCII keys only (the common bucket), or with control and CJK units too.
std::u16string RandomCode(std::mt19937& random, bool plain) {
  static const std::u16string mixed = u"abcxyzABZ[]`;1\x01\x4E2D\x5561";
  static const std::u16string keys = u"abcxyzABZ[]`;1";
  const std::u16string& alphabet = plain ? keys : mixed;
  std::u16string code;
  const int length = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < length; ++i) code += alphabet[random() % alphabet.size()];
  return code;
}

// Past 10,000,000 entries a digit of a code can meet a digit of a number: "a1" numbered
// 9,999,999 ("a1 9999999") goes before "a" numbered 10,000,000 ("a10000000"), which its
// code alone would put first. Such a bucket needs its numbers.
TEST(ComparePendingEntries, ADigitInACodeNeedsTheNumbersPastTenMillion) {
  const std::vector<char16_t> bucket = {2, u'a', u'1', 1, u'词', 1, u'a', 1, u'词'};
  EXPECT_EQ(OrderBucket(bucket, std::vector<std::uint32_t>{9'999'999, 10'000'000}),
            (std::vector<std::uint32_t>{0, 5}));
  std::vector<std::uint32_t> offsets;
  EXPECT_FALSE(OrderBucketWithoutNumbers(bucket, 10'000'000, offsets));
  EXPECT_TRUE(OrderBucketWithoutNumbers(bucket, 9'999'999, offsets));  // only their order counts
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{5, 0}));
}

// The scan keeps no entry log where EntryNumbersMayBeNeeded says no: a bucket of codes
// that each order without numbers must then be ordered without them, at any count.
TEST(ComparePendingEntries, TheScansRuleForTheLogAgreesWithTheOrdering) {
  const std::u16string_view codes[] = {u"a",    u"abcdefgh", u"abcdefghi", u"a1",     u"9", u":",
                                       u"A[]`", u"a\x7F",    u"a\x00E9",   u"\x4E2D", u"z;"};
  for (const std::uint32_t count :
       {1'000u, kOrderOnlyNumberLimit, kShortKeyNumberLimit - 1, kShortKeyNumberLimit}) {
    for (const std::u16string_view code : codes) {
      SCOPED_TRACE(std::to_string(count) + " entries, code of " + std::to_string(code.size()));
      std::vector<char16_t> bucket{static_cast<char16_t>(code.size())};
      bucket.insert(bucket.end(), code.begin(), code.end());
      bucket.insert(bucket.end(), {1, u'词'});
      const std::vector<char16_t> record = bucket;
      bucket.insert(bucket.end(), record.begin(), record.end());  // two records
      std::vector<std::uint32_t> offsets;
      const bool without = OrderBucketWithoutNumbers(bucket, count, offsets);
      EXPECT_EQ(EntryNumbersMayBeNeeded(count, CodeOrdersWithoutNumbers(code)), !without);
    }
  }
}

// The fast ordering of a bucket must be exactly the order of the comparison.
TEST(ComparePendingEntries, OrderBucketAgreesWithTheComparison) {
  std::mt19937 random(12345);
  int toldPastTheLimit = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<char16_t> bucket;
    std::vector<std::uint32_t> numbers;
    std::vector<std::pair<std::uint32_t, std::u16string>> records;  // offset, code
    const int entries = 1 + static_cast<int>(random() % 40);
    // Entry numbers rise through a bucket, around the 10,000,000 and 100,000,000 marks too.
    std::uint32_t number = round % 3 == 0 ? 1 : (round % 3 == 1 ? 9'999'990 : 99'999'990);
    for (int e = 0; e < entries; ++e) {
      // A shared first unit, as in a real bucket, for half the rounds.
      std::u16string code = RandomCode(random, round % 2 == 0);
      if (round % 4 < 2) code[0] = u'a';
      // Codes without digits, as most key sets give, for a fifth of the rounds.
      if (round % 5 == 0) std::replace(code.begin(), code.end(), u'1', u'b');
      records.emplace_back(static_cast<std::uint32_t>(bucket.size()), code);
      bucket.push_back(static_cast<char16_t>(code.size()));
      bucket.insert(bucket.end(), code.begin(), code.end());
      bucket.push_back(1);
      bucket.push_back(u'词');
      number += 1 + static_cast<std::uint32_t>(random() % 3);
      numbers.push_back(number);
    }
    std::vector<std::size_t> expected(records.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
      return ComparePendingEntries(MakePendingRecord(records[a].second, numbers[a], u"词"),
                                   MakePendingRecord(records[b].second, numbers[b], u"词")) < 0;
    });
    std::vector<std::uint32_t> expectedOffsets;
    for (std::size_t i : expected) expectedOffsets.push_back(records[i].first);
    ASSERT_EQ(OrderBucket(bucket, numbers), expectedOffsets) << "round " << round;
    if (numbers.back() < kOrderOnlyNumberLimit) {
      // Below 10,000,000 only the order of the numbers counts.
      std::vector<std::uint32_t> inSourceOrder;
      OrderBucketByCode(bucket, inSourceOrder);
      ASSERT_EQ(inSourceOrder, expectedOffsets) << "round " << round;
    }
    // Without the numbers, in a table of as many entries as the last number: whenever the
    // codes alone are said to tell the order, it is the order of the comparison.
    std::vector<std::uint32_t> withoutNumbers;
    if (OrderBucketWithoutNumbers(bucket, numbers.back(), withoutNumbers)) {
      ASSERT_EQ(withoutNumbers, expectedOffsets) << "round " << round;
      if (numbers.back() >= kOrderOnlyNumberLimit) ++toldPastTheLimit;
    }
  }
  EXPECT_GT(toldPastTheLimit, 0) << "no bucket past 10,000,000 entries was ordered by its codes";
}

}  // namespace
}  // namespace mbgen
