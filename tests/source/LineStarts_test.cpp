#include "source/LineStarts.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "source/EntryLines.h"

namespace mbgen {
namespace {

// Where the reader begins its lines when it reads the text from `start`.
std::set<std::size_t> LineBegins(std::u16string_view units, std::size_t start) {
  std::set<std::size_t> begins;
  ReadEntryLines(units, start, [&](const EntryLine& line) {
    begins.insert(line.begin);
    return true;
  });
  return begins;
}

// Every bound between pieces is a line the reader begins, the bounds rise, and they span
// the whole text.
void ExpectLineStarts(std::u16string_view units, std::size_t start, std::size_t pieces,
                      const std::set<std::size_t>& begins) {
  const std::vector<std::size_t> bounds = SplitAtLineStarts(units, start, pieces);
  ASSERT_GE(bounds.size(), 2u);
  EXPECT_LE(bounds.size(), pieces + 1);
  EXPECT_EQ(bounds.front(), start);
  EXPECT_EQ(bounds.back(), units.size());
  for (std::size_t k = 1; k + 1 < bounds.size(); ++k) {
    EXPECT_LT(bounds[k - 1], bounds[k]);
    EXPECT_TRUE(begins.count(bounds[k])) << "bound " << bounds[k] << " begins no line";
  }
}

void ExpectLineStarts(std::u16string_view units, std::size_t start, std::size_t pieces) {
  ExpectLineStarts(units, start, pieces, LineBegins(units, start));
}

std::u16string Repeat(std::u16string_view line, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += line;
  return text;
}

TEST(SplitAtLineStarts, CutsOnlyWhereTheReaderBeginsALine) {
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t cuts;  // how many cuts into 4 pieces the text allows
  };
  const std::u16string plain = Repeat(u"一a\r\n", 40);
  const std::vector<Case> cases = {
      {"plain lines", plain, 3},
      // CR CR LF: the first CR takes the second, so the LF is an ordinary unit and the
      // lines run together: no line begins after it.
      {"CR CR LF line ends", Repeat(u"一a\r\r\n", 40), 0},
      // Three CRs: the third is read on its own and ends the line with the LF.
      {"CR CR CR LF line ends", Repeat(u"一a\r\r\r\n", 40), 3},
      {"LF-only line ends", Repeat(u"一a\n", 40), 0},
      {"CR-only text", std::u16string(200, u'\r'), 0},
      {"one line", u"一" + std::u16string(200, u'a') + u"\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string units = u"\xFEFF" + c.text;
    ExpectLineStarts(units, 1, 4);
    EXPECT_EQ(SplitAtLineStarts(units, 1, 4).size(), c.cuts + 2);
  }
}

TEST(SplitAtLineStarts, ReadsTheCrPairsFromTheStartOfTheText) {
  // From unit 1 the CRs pair up as (CR CR) (CR LF): the line ends there. From unit 2 the
  // pairs are (CR CR) (LF ...): it does not.
  const std::u16string units = u"\xFEFF\r\r\r\n" + Repeat(u"一a\r\r\n", 30);
  EXPECT_EQ(SplitAtLineStarts(units, 1, 2), (std::vector<std::size_t>{1, units.size()}))
      << "the text has no CR LF after the first that the reader reads";
  const std::u16string joined = u"\xFEFF" + Repeat(u"\r", 3) + u"\n" + Repeat(u"一a\r\n", 30);
  ExpectLineStarts(joined, 1, 3);
  ExpectLineStarts(joined, 2, 3);
  EXPECT_EQ(SplitAtLineStarts(joined, 1, 1).size(), 2u);
}

TEST(SplitAtLineStarts, ALongRunOfCrsIsNotFollowedBack) {
  // A CR LF after more CRs than are followed back is no cut, whatever their count.
  for (std::size_t crs : {5000u, 5001u}) {
    const std::u16string units = u"\xFEFF" + Repeat(u"一a\r\n", 10) + std::u16string(crs, u'\r') +
                                 u"\n" + Repeat(u"一a\r\n", 10);
    ExpectLineStarts(units, 1, 8);
  }
}

TEST(SplitAtLineStarts, RandomTextsAreCutAtLineStarts) {
  // Runs of CRs and LFs between a few other units, so that CR pairs fall every way.
  const std::u16string alphabet = u"\r\r\r\n\n a一Z\t";
  std::mt19937 random(7);
  for (int round = 0; round < 1000; ++round) {
    std::u16string units(1, u'\xFEFF');
    const std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) units += alphabet[random() % alphabet.size()];
    const std::size_t start = 1 + random() % 3;
    if (start > units.size()) continue;
    const std::set<std::size_t> begins = LineBegins(units, start);
    for (std::size_t pieces : {2u, 3u, 8u}) ExpectLineStarts(units, start, pieces, begins);
  }
}

}  // namespace
}  // namespace mbgen
