// The compact record of a foreign table: texts kept in blocks that never move, an entry
// of four bytes whose record in them holds its word, its code and a place that still
// names every line and row a message needs; weights beside, only where one is not 0.
#include "interop/ForeignTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "base/Error.h"

namespace mbgen {
namespace {

// Texts on both sides of a block's end, one longer than a block, and empty ones read
// back as they were given, however many come before them.
TEST(TextStore, GivesBackEveryTextAcrossBlocks) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const std::size_t sizes[] = {0, 1, kBlock - 1, 2, kBlock, 0, 3 * kBlock + 5, 7, kBlock - 7, 9};
  TextStore store;
  std::vector<std::string> given;
  std::vector<TextRef> refs;
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
      std::string text(sizes[k], static_cast<char>('a' + (k + round) % 26));
      if (!text.empty()) text.back() = '!';  // an end cut short would show
      refs.push_back(store.add(text));
      given.push_back(std::move(text));
    }
  }
  for (std::size_t i = 0; i < given.size(); ++i) {
    ASSERT_EQ(store[refs[i]], given[i]) << "text " << i << " of " << given[i].size() << " bytes";
  }
}

// A row number of a database is any 64-bit number; lines and rows a Place holds directly,
// the others kept apart, and each named as it was.
TEST(ForeignTable, NamesEveryLineAndRowItWasGiven) {
  ForeignTable table;
  const std::uint32_t lines = table.sourceOf("t.txt");
  const std::uint32_t rows = table.sourceOf("t.db", "phrases row ");
  EXPECT_EQ(table.sourceOf("t.txt"), lines);  // the same file is one source
  struct Case {
    std::uint32_t source;
    std::int64_t number;
    Origin expected;
  };
  const Case cases[] = {
      {lines, 1, {"t.txt", 1}},
      {lines, 2147483647, {"t.txt", 2147483647}},
      {rows, 0, {"t.db", 0, "phrases row 0"}},
      {rows, 2147483648, {"t.db", 0, "phrases row 2147483648"}},
      {rows, -1, {"t.db", 0, "phrases row -1"}},
      {rows,
       std::numeric_limits<std::int64_t>::min(),
       {"t.db", 0, "phrases row -9223372036854775808"}},
      {rows,
       std::numeric_limits<std::int64_t>::max(),
       {"t.db", 0, "phrases row 9223372036854775807"}},
  };
  std::vector<Place> places;
  for (const Case& c : cases) places.push_back(table.place(c.source, c.number));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Origin origin = table.origin(places[i]);
    EXPECT_EQ(origin.file, cases[i].expected.file) << i;
    EXPECT_EQ(origin.line, cases[i].expected.line) << i;
    EXPECT_EQ(origin.record, cases[i].expected.record) << i;
  }
  const Origin none = table.origin(Place{});
  EXPECT_TRUE(none.file.empty() && none.line == 0 && none.record.empty());
}

// Every entry gives back its word, code and place, whatever their sizes (each size and
// number in one byte or several) and however the records fall across the store's blocks.
TEST(ForeignTable, EveryRecordGivesBackItsWordCodeAndPlace) {
  ForeignTable table;
  const std::uint32_t lines = table.sourceOf("t.txt");
  const std::uint32_t rows = table.sourceOf("t.db", "phrases row ");
  struct Case {
    std::size_t wordSize;
    std::size_t codeSize;
    std::uint32_t source;
    std::int64_t number;
    Origin expected;
  };
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const Case cases[] = {
      {0, 2, lines, 1, {"t.txt", 1}},  // ibus's NOSYMBOL: no word
      {3, 0, lines, 127, {"t.txt", 127}},
      {127, 128, lines, 128, {"t.txt", 128}},
      {128, 1, lines, 16383, {"t.txt", 16383}},
      {16384, 3, lines, 16384, {"t.txt", 16384}},
      {6, 4, lines, 2097152, {"t.txt", 2097152}},
      {kBlock - 3, 5, lines, 2147483647, {"t.txt", 2147483647}},  // the rest of a block
      {kBlock + 9, 1, rows, 2147483648, {"t.db", 0, "phrases row 2147483648"}},  // past one
      {4, 4, rows, -1, {"t.db", 0, "phrases row -1"}},
      {4, 4, 0, 0, {}},  // no place
  };
  std::vector<std::string> words;
  std::vector<std::string> codes;
  for (std::size_t round = 0; round < 6; ++round) {  // some 13 MB: past the small blocks
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      std::string word(c.wordSize, static_cast<char>('a' + (k + round) % 26));
      std::string code(c.codeSize, static_cast<char>('A' + (k + round) % 26));
      if (!word.empty()) word.back() = '!';  // an end cut short would show
      if (!code.empty()) code.front() = '#';
      table.add(word, code, table.place(c.source, c.number));
      words.push_back(std::move(word));
      codes.push_back(std::move(code));
    }
  }
  ASSERT_EQ(table.entries.size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const ForeignEntry& e = table.entries[i];
    const Case& c = cases[i % std::size(cases)];
    ASSERT_EQ(table.word(e), words[i]) << i;
    ASSERT_EQ(table.code(e), codes[i]) << i;
    const ForeignTable::Texts both = table.textsOf(e);
    ASSERT_EQ(both.word, words[i]) << i;
    ASSERT_EQ(both.code, codes[i]) << i;
    const Origin origin = table.origin(e);
    ASSERT_EQ(origin.file, c.expected.file) << i;
    ASSERT_EQ(origin.line, c.expected.line) << i;
    ASSERT_EQ(origin.record, c.expected.record) << i;
  }
  EXPECT_TRUE(table.weights.empty());
}

// The weights stay empty while every weight is 0, and once one is not, every entry has
// the weight it was given (0 for one given none), before and after a new order; the
// entries past those kept go, their records and weights with them.
TEST(ForeignTable, WeightsFollowTheirEntriesAndCostNothingWhileAllAre0) {
  ForeignTable table;
  const std::uint32_t source = table.sourceOf("t.txt");
  const double given[] = {0, 0, -0.0, 2.5, 0, -7, 1e300};
  const bool weighted[] = {true, false, true, true, false, true, true};
  for (std::size_t i = 0; i < std::size(given); ++i) {
    const std::string word = "w" + std::to_string(i);
    if (weighted[i]) {
      table.add(word, "c", given[i], table.place(source, static_cast<std::int64_t>(i + 1)));
    } else {
      table.add(word, "c", table.place(source, static_cast<std::int64_t>(i + 1)));
    }
    if (i < 3) {
      EXPECT_TRUE(table.weights.empty()) << i;
    }
  }
  EXPECT_LE(table.weights.size(), table.entries.size());
  for (std::size_t i = 0; i < std::size(given); ++i) EXPECT_EQ(table.weight(i), given[i]) << i;
  // Backwards, the first two let go.
  LargeVector<std::uint32_t> order(std::size(given));
  std::iota(order.rbegin(), order.rend(), 0u);
  table.reorder(order, 5);
  ASSERT_EQ(table.entries.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    const std::size_t i = order[k];
    EXPECT_EQ(table.word(table.entries[k]), "w" + std::to_string(i)) << k;
    EXPECT_EQ(table.origin(table.entries[k]).line, i + 1) << k;
    EXPECT_EQ(table.weight(k), given[i]) << k;
  }
  EXPECT_LE(table.weights.size(), table.entries.size());
  // An order that names an entry the table does not have is refused.
  LargeVector<std::uint32_t> wrong(5, 5);
  EXPECT_THROW(table.reorder(wrong, 5), Error);
}

// A new code leaves the word and the place as they were.
TEST(ForeignTable, ANewCodeKeepsTheWordAndThePlace) {
  ForeignTable table;
  const Place place = table.place(table.sourceOf("t.txt"), 12);
  table.add("世界", "shi jie", 3, place);
  table.add("你好", "ni hao", 4, place);
  table.setCode(table.entries[0], "shijie");
  EXPECT_EQ(table.word(table.entries[0]), "世界");
  EXPECT_EQ(table.code(table.entries[0]), "shijie");
  EXPECT_EQ(table.origin(table.entries[0]).line, 12u);
  EXPECT_EQ(table.weight(0), 3);
  EXPECT_EQ(table.code(table.entries[1]), "ni hao");
}

// Written anew in a new order, every entry keeps its word and code.
TEST(ForeignTable, TextsStoredInOrderStayTheEntries) {
  ForeignTable table;
  for (int i = 0; i < 1000; ++i) {
    table.add("w" + std::to_string(i), std::string(static_cast<std::size_t>(1 + i % 7), 'a'), i,
              {});
  }
  LargeVector<std::uint32_t> order(table.entries.size());
  std::iota(order.rbegin(), order.rend(), 0u);
  table.reorder(order, order.size());
  for (std::size_t k = 0; k < table.entries.size(); ++k) {
    const int i = 999 - static_cast<int>(k);
    EXPECT_EQ(table.word(table.entries[k]), "w" + std::to_string(i));
    EXPECT_EQ(table.code(table.entries[k]), std::string(static_cast<std::size_t>(1 + i % 7), 'a'));
  }
}

}  // namespace
}  // namespace mbgen
