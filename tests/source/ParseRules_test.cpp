/*
 * Checks how ParseRules packs rule lines into the words of a RuleRecord, and what a failing line
 * leaves in the table. Good lines run through a table of EncodeCase values. The failure tests
 * first fill the records with a marker value, so that a word never written can be told from one
 * written as 0.
 */
#include "source/ParseRules.h"

#include <gtest/gtest.h>

namespace mbgen {
namespace {

struct EncodeCase {
  std::u16string line;
  std::vector<std::uint32_t> words;  // word 0 first
};

class RuleEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(RuleEncoding, WritesTheWordsOfTheLine) {
  std::array<RuleRecord, layout::kMaxRuleCount> table{};
  ASSERT_FALSE(ParseRules({GetParam().line}, table).has_value());
  const std::vector<std::uint32_t>& words = GetParam().words;
  // Runs over the whole record, so words after the last element must still be 0.
  for (std::size_t w = 0; w < table[0].size(); ++w) {
    EXPECT_EQ(table[0][w], w < words.size() ? words[w] : 0u) << "word " << w;
  }
}

std::vector<std::uint32_t> EightElements() {
  // Eight elements, digit 8, ca: one header word and 8 pairs make 17 words.
  std::vector<std::uint32_t> words{0x00080801};
  for (std::uint32_t j = 1; j <= 7; ++j) {
    words.push_back(0);
    words.push_back(0x00010000 + j);
  }
  words.push_back(1);
  words.push_back(0x00010001);
  return words;
}

// The header holds the element count in its high half, the rule digit in the next byte, and 1 for
// ca or 0 for ce in the lowest byte. Each element adds a letter word, 0 for p and 1 for n, then a
// word with its first digit in the low half and its second in the high half: p12 gives 0,
// 0x00020001.
INSTANTIATE_TEST_SUITE_P(
    Lines, RuleEncoding,
    ::testing::Values(
        EncodeCase{u"ce2=p11+p12+p21+p22",
                   {0x00040200, 0, 0x00010001, 0, 0x00020001, 0, 0x00010002, 0, 0x00020002}},
        EncodeCase{u"ca4=p11+p21+p31+n11",
                   {0x00040401, 0, 0x00010001, 0, 0x00010002, 0, 0x00010003, 1, 0x00010001}},
        EncodeCase{u"ce3=p11+p21+p31+p32",
                   {0x00040300, 0, 0x00010001, 0, 0x00010002, 0, 0x00010003, 0, 0x00020003}},
        EncodeCase{u"ce2=p11", {0x00010200, 0, 0x00010001}},
        EncodeCase{u"ca8=p11+p21+p31+p41+p51+p61+p71+n11", EightElements()},
        EncodeCase{u"ca0=n88", {0x00010001, 1, 0x00080008}},
        // The separators are never looked at.
        EncodeCase{u"ce2:p11,p12", {0x00020200, 0, 0x00010001, 0, 0x00020001}}));

TEST(ParseRules, AFailingLineEndsTheParseAndKeepsWhatItWrote) {
  std::array<RuleRecord, layout::kMaxRuleCount> table{};
  table[0].fill(0xAAAAAAAA);
  table[1].fill(0xBBBBBBBB);
  const auto failure = ParseRules({u"ce2=p11+q12", u"ce2=p11"}, table);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, CheckFailure::RuleElementLetter);
  // Rule lines count from 0 here, but elements from 1.
  EXPECT_EQ(failure->ruleLine, 0);
  EXPECT_EQ(failure->element, 2);
  // Header and element 1 written; element 2 failed at its letter; the rest untouched.
  EXPECT_EQ(table[0][0], 0x00020200u);
  EXPECT_EQ(table[0][1], 0u);
  EXPECT_EQ(table[0][2], 0x00010001u);
  EXPECT_EQ(table[0][3], 0xAAAAAAAAu);
  EXPECT_EQ(table[1][0], 0xBBBBBBBBu);
}

TEST(ParseRules, LengthAndRuleDigitFailuresStoreNothingOfTheLine) {
  // The first line has 10 characters, where three elements would need 15 and two need 11; the
  // second has a rule digit of 9.
  for (std::u16string line : {u"ce2=p11+p1", u"ca9=p11"}) {
    std::array<RuleRecord, layout::kMaxRuleCount> table{};
    table[0].fill(7);
    ASSERT_TRUE(ParseRules({line}, table).has_value());
    for (std::uint32_t w : table[0]) EXPECT_EQ(w, 7u);
  }
}

TEST(ParseRules, ADigitFailureHasWrittenTheLetterWord) {
  std::array<RuleRecord, layout::kMaxRuleCount> table{};
  table[0].fill(5);
  const auto failure = ParseRules({u"ce2=n19"}, table);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, CheckFailure::RuleElementDigit);
  EXPECT_EQ(failure->character, u'9');
  EXPECT_EQ(table[0][0], 0x00010200u);
  EXPECT_EQ(table[0][1], 1u);
  // The digit word is stored only after both digits pass.
  EXPECT_EQ(table[0][2], 5u);
}

}  // namespace
}  // namespace mbgen
