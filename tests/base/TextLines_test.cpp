/*
 * Checks the splitting of text into lines, pulled one at a time through next() or pushed to a
 * callback, and the conversion of GBK to UTF-8. One converter serves all the GBK cases in turn, so
 * a call that fails must leave nothing behind that spoils the next.
 */
#include "base/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Iconv.h"

namespace mbgen {
namespace {

TEST(TextLines, SplitsAtLfDroppingTheCrBeforeItAndCountsALastLineWithoutLf) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\r\r\nb\r", {"a\r", "b"}},  // one CR goes, before the LF or at the end
  };
  for (const Case& c : cases) {
    std::vector<std::string> seen;
    std::vector<std::size_t> numbers;
    // Numbering starts at the 5 passed in: "a\r\nb\nc" reports 5, 6 and 7.
    ForEachLine(c.text, 5, [&](std::string_view line, std::size_t number) {
      seen.emplace_back(line);
      numbers.push_back(number);
      return true;
    });
    EXPECT_EQ(seen, c.lines) << c.text;
    // Runs only over the numbers reported; a line left out shows in the comparison above.
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], 5 + i);
  }
}

TEST(TextLines, TellsWhatFollowsALineAndStopsWhenAsked) {
  TextLines lines("head\n...\nbody\n");
  std::string_view line;
  ASSERT_TRUE(lines.next(line));
  ASSERT_TRUE(lines.next(line));
  EXPECT_EQ(line, "...");
  EXPECT_EQ(lines.number(), 2u);
  EXPECT_EQ(lines.rest(), "body\n");
  std::size_t visited = 0;
  // The callback returns true at "a" (1 < 2) and false at "b" (2 < 2), so "c" is never visited.
  ForEachLine("a\nb\nc", 1, [&](std::string_view, std::size_t) { return ++visited < 2; });
  EXPECT_EQ(visited, 2u);
}

TEST(Iconv, ConvertsAPieceOrATextAndSaysWhereItStops) {
  IconvConversion gbk("UTF-8", "GBK");
  ASSERT_TRUE(gbk.opened());
  char out[8];
  EXPECT_EQ(gbk.convertPiece("\xD6\xD0", out, sizeof out), 3u);  // 中
  EXPECT_EQ(std::string(out, 3), "中");
  EXPECT_EQ(gbk.convertPiece("\xD6\xD0", out, 2), std::string_view::npos);  // no room
  // A lead byte without its trail byte gives the same npos as a lack of room; convertAll tells its
  // failures apart by outcome.
  EXPECT_EQ(gbk.convertPiece("\xD6", out, sizeof out), std::string_view::npos);

  // The output grows past its first guess.
  const std::string many(10000, 'a');
  const IconvConversion::Result all = gbk.convertAll(many, 1);
  EXPECT_EQ(all.outcome, IconvConversion::Result::Converted);
  EXPECT_EQ(all.bytes, many);
  // stoppedAt counts input bytes, and what was converted before the stop is kept.
  const IconvConversion::Result invalid = gbk.convertAll("ab\xFF\xFF", 4);
  EXPECT_EQ(invalid.outcome, IconvConversion::Result::Invalid);
  EXPECT_EQ(invalid.stoppedAt, 2u);
  EXPECT_EQ(invalid.bytes, "ab");
  const IconvConversion::Result cut = gbk.convertAll("abc\xD6", 4);
  EXPECT_EQ(cut.outcome, IconvConversion::Result::CutShort);
  EXPECT_EQ(cut.stoppedAt, 3u);

  EXPECT_FALSE(IconvConversion("UTF-8", "NO-SUCH-ENCODING").opened());
}

}  // namespace
}  // namespace mbgen
