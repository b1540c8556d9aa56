// The packed entries of a table's content: what an entry reads back, what the form
// refuses, and which entries are the same word at the same code again.
#include "table/ContentEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

TEST(ContentEntries, GivesBackEveryEntryAsAdded) {
  ContentEntries entries = {{u"甲", u"ab", 7}, {u"", u"c", 0}, {u"𠀀乙", u"", 9}};
  entries.add(u"丙丁", u"xyz");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries.units(), 3u + 1u + 3u + 5u);
  const std::vector<std::u16string> words = {u"甲", u"", u"𠀀乙", u"丙丁"};
  const std::vector<std::u16string> codes = {u"ab", u"c", u"", u"xyz"};
  const std::vector<std::size_t> lines = {7, 0, 9, 0};
  std::size_t k = 0;
  for (const ContentEntry& e : entries) {
    EXPECT_EQ(e.word, words[k]);
    EXPECT_EQ(e.code, codes[k]);
    EXPECT_EQ(e.line, lines[k]);
    EXPECT_EQ(entries.word(k), words[k]);
    EXPECT_EQ(entries.code(k), codes[k]);
    ++k;
  }
  EXPECT_EQ(k, 4u);
  EXPECT_EQ(entries.back().code, u"xyz");
  // The iterator serves the standard algorithms.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const ContentEntry& e) { return e.code.size() > 1; }),
            2);
  // Entries added past the room reserved grow the store; those before stay as they were.
  entries.reserve(5, entries.units() + 1);
  for (int i = 0; i < 1000; ++i) entries.add(u"字", u"k", 10 + i);
  EXPECT_EQ(entries[0].word, u"甲");
  EXPECT_EQ(entries[1003].line, 1009u);
  // An entry of the store's own texts, added where the store must grow (its room is
  // exactly full): the texts are read before it moves.
  ContentEntries own = {{u"丙丁", u"xyz"}};
  own.add(own[0].word, own[0].code, 1);
  own.add(own[1].code, own[0].word, 2);
  EXPECT_EQ(own[1].word, u"丙丁");
  EXPECT_EQ(own[1].code, u"xyz");
  EXPECT_EQ(own[2].word, u"xyz");
  EXPECT_EQ(own[2].code, u"丙丁");
  entries = {entries[2], entries[0]};
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].word, u"𠀀乙");
  EXPECT_EQ(entries[1].code, u"ab");
  const ContentEntries copy = entries;
  EXPECT_EQ(copy[0].word, u"𠀀乙");
  entries.release();
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(entries.units(), 0u);
  EXPECT_EQ(copy.size(), 2u);
}

TEST(ContentEntries, RefusesWhatTheFormCannotHold) {
  ContentEntries entries = {{u"甲", u"a", 1}};
  const std::u16string longest(ContentEntries::kMaxLength, u'a');
  const std::u16string tooLong(ContentEntries::kMaxLength + 1, u'a');
  EXPECT_NO_THROW(entries.add(longest, longest, ContentEntries::kMaxLine));
  EXPECT_EQ(entries.back().word.size(), ContentEntries::kMaxLength);
  EXPECT_EQ(entries.back().line, ContentEntries::kMaxLine);
  const auto refused = [&](auto&& add, const std::string& words) {
    try {
      add();
      ADD_FAILURE() << "not refused: " << words;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
  };
  refused([&] { entries.add(tooLong, u"a"); }, "longer than 65535 units");
  refused([&] { entries.add(u"甲", tooLong); }, "longer than 65535 units");
  refused([&] { entries.add(u"甲", u"a", ContentEntries::kMaxLine + 1); }, "past what a table");
  refused([&] { entries.reserve(1, ContentEntries::kMaxUnits + 1); }, "more than 4294967295");
  // A refused entry leaves the others as they were.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].word, u"甲");
  EXPECT_EQ(entries.units(), 2u + 2 * ContentEntries::kMaxLength);
}

// A piece read apart joins at the end, its lines moved on, its units after the others',
// and is let go; a line moved past what the form holds is refused as an add refuses it,
// the entries before it kept.
TEST(ContentEntries, AppendJoinsAPieceInOrder) {
  ContentEntries entries = {{u"甲", u"a", 7}, {u"乙乙", u"bc", 8}};
  ContentEntries piece = {{u"丙", u"d", 1}, {u"丁", u"", 3}, {u"戊己", u"ef", 4}};
  entries.append(std::move(piece), 8);
  EXPECT_TRUE(piece.empty());
  const std::vector<std::tuple<std::u16string, std::u16string, std::size_t>> expected = {
      {u"甲", u"a", 7},
      {u"乙乙", u"bc", 8},
      {u"丙", u"d", 9},
      {u"丁", u"", 11},
      {u"戊己", u"ef", 12}};
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].word, std::get<0>(expected[i])) << i;
    EXPECT_EQ(entries[i].code, std::get<1>(expected[i])) << i;
    EXPECT_EQ(entries[i].line, std::get<2>(expected[i])) << i;
  }
  EXPECT_EQ(entries.units(), 2u + 4 + 2 + 1 + 4);

  ContentEntries late = {{u"庚", u"g", 1}, {u"辛", u"h", 2}};
  try {
    entries.append(std::move(late), ContentEntries::kMaxLine - 1);
    ADD_FAILURE() << "a line past the form was not refused";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("line 4294967296, past what a table"), std::string::npos)
        << e.what();
  }
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries.back().line, ContentEntries::kMaxLine);
}

TEST(ContentEntries, RepeatedEntriesAreTheSameWordAtTheSameCodeAfterTheFirst) {
  const ContentEntries entries = {{u"甲", u"ab"}, {u"乙", u"ab"}, {u"甲", u"abc"},
                                  {u"甲", u"ab"}, {u"乙", u"a"},  {u"甲", u"ab"},
                                  {u"乙", u"ab"}, {u"", u"a"},    {u"", u"a"}};
  const std::vector<char> expected = {0, 0, 0, 1, 0, 1, 1, 0, 1};
  EXPECT_EQ(RepeatedEntries(entries), expected);
  EXPECT_TRUE(RepeatedEntries(ContentEntries()).empty());
  // One code for every entry: all but the first of each word are found again.
  ContentEntries oneCode;
  for (int i = 0; i < 3000; ++i) {
    oneCode.add(std::u16string(1, static_cast<char16_t>(0x4E00 + i % 1000)), u"a");
  }
  const std::vector<char> again = RepeatedEntries(oneCode);
  EXPECT_EQ(std::count(again.begin(), again.begin() + 1000, 1), 0);
  EXPECT_EQ(std::count(again.begin() + 1000, again.end(), 1), 2000);
}

TEST(ContentEntries, RepeatedEntriesAgreeWithAPlainSetOnManyCodes) {
  // 300,000 entries of 200,000 codes: some codes share a hash of 32 bits on most runs, and
  // are told apart by their texts.
  ContentEntries entries;
  std::vector<char> expected;
  std::set<std::pair<std::u16string, std::u16string>> seen;
  std::uint32_t state = 12345;
  for (int i = 0; i < 300'000; ++i) {
    state = state * 1103515245u + 12345u;
    const std::uint32_t n = (state >> 8) % 200'000;
    std::u16string code;
    for (std::uint32_t v = n; code.size() < 4; v /= 26)
      code += static_cast<char16_t>(u'a' + v % 26);
    const std::u16string word(1, static_cast<char16_t>(0x4E00 + (state >> 4) % 3));
    entries.add(word, code);
    expected.push_back(seen.emplace(word, code).second ? 0 : 1);
  }
  EXPECT_EQ(RepeatedEntries(entries), expected);
}

}  // namespace
}  // namespace mbgen
