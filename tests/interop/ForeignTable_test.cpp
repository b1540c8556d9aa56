// The compact record of a foreign table: texts kept in blocks that never move, places of
// eight bytes that still name every line and row a message needs.
#include "interop/ForeignTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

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

// Written anew in the order of the entries, every entry keeps its word and code.
TEST(ForeignTable, TextsStoredInOrderStayTheEntries) {
  ForeignTable table;
  for (int i = 0; i < 1000; ++i) {
    table.add("w" + std::to_string(i), std::string(static_cast<std::size_t>(1 + i % 7), 'a'), i,
              {});
  }
  std::reverse(table.entries.begin(), table.entries.end());
  table.storeTextsInOrder();
  for (std::size_t k = 0; k < table.entries.size(); ++k) {
    const int i = 999 - static_cast<int>(k);
    EXPECT_EQ(table.word(table.entries[k]), "w" + std::to_string(i));
    EXPECT_EQ(table.code(table.entries[k]), std::string(static_cast<std::size_t>(1 + i % 7), 'a'));
  }
}

}  // namespace
}  // namespace mbgen
