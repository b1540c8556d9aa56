#include "source/PlainLine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "source/EntryLines.h"

namespace mbgen {
namespace {

// A plain line must read exactly as LineReader reads it; returns whether it was plain.
bool ExpectSameAsTheReader(std::u16string_view units, std::size_t start) {
  std::size_t plainEnd = start;
  PlainLine plain;
  if (!ReadPlainLine(units, plainEnd, plain)) {
    EXPECT_EQ(plainEnd, start) << "a line that is not plain moved the position";
    return false;
  }
  LineReader reader;
  std::size_t end = start;
  reader.read(units, end, [] { return false; });
  EXPECT_EQ(plainEnd, end);
  EXPECT_TRUE(reader.codeBegun());
  EXPECT_EQ(plain.word, reader.word().view());
  EXPECT_EQ(plain.code, reader.code().view());
  EXPECT_EQ(plain.spaceSeen, reader.spaceSeen());
  EXPECT_EQ(plain.second, reader.second().view());
  EXPECT_EQ(plain.wordCut, reader.wordCut());
  EXPECT_FALSE(reader.codeCut()) << "a plain line drops no unit of its code";
  return true;
}

TEST(ReadPlainLine, ReadsTheCommonLinesAsTheReaderDoes) {
  struct Case {
    std::u16string line;
    bool plain;
  };
  const std::vector<Case> cases = {
      {u"一a\r\n", true},
      {u"中国zg\r\n", true},
      {u"一a abcd\r\n", true},
      {u"一a \r\n", true},     // a blank and the line end: an empty second code
      {u"一a a b\r\n", true},  // the second code keeps its blanks
      {u"a\r\n", true},        // no word: dropped later, read the same
      {u"中aB啊\r\n", true},   // ordinary units join a code below 15
      {std::u16string(20, u'字') + u"ab\r\n", true},          // the word keeps 15
      {u"中" + std::u16string(16, u'a') + u"国\r\n", false},  // 国 is dropped: not plain
      {u"一\r二a\r\n", false},                                // a CR pair in the word
      {u"一a\r\r\n", false},                                  // a CR pair in the code
      {u" 一a\r\n", false},                                   // a blank before the code
      {u"\r\n", false},
      {u"一a", false},  // the end of the data
      {u"一a\n", false},
      {u"一" + std::u16string(600, u'a') + u"\r\n", false},  // longer than a plain line
  };
  for (const Case& c : cases) {
    // A line that ends with CR LF is read with a line after it; the others are the data.
    const std::u16string units = c.line.ends_with(u"\r\n") ? c.line + u"二b\r\n" : c.line;
    EXPECT_EQ(ExpectSameAsTheReader(units, 0), c.plain) << testing::PrintToString(c.line);
  }
  // At the very end of the data, the line end is still read.
  EXPECT_TRUE(ExpectSameAsTheReader(u"一a\r\n", 0));
}

TEST(ReadPlainLine, RandomLinesReadAsTheReaderReadsThem) {
  const std::u16string alphabet = u"\r\n aaab一一字Z!\t\x5561\x00e9";
  std::mt19937 random(11);
  std::size_t plain = 0;
  for (int round = 0; round < 20000; ++round) {
    // A line, then sometimes a line end and more text: short lines are read sixteen
    // units at a time when that many follow, longer ones and those at the end unit by unit.
    std::u16string units;
    const std::size_t length = 1 + random() % 24;
    for (std::size_t i = 0; i < length; ++i) units += alphabet[random() % alphabet.size()];
    if (random() % 2 == 0) units += u"\r\n";
    for (std::size_t i = random() % 2 == 0 ? 0 : random() % 20; i > 0; --i) {
      units += alphabet[random() % alphabet.size()];
    }
    if (units.size() < 2) continue;
    plain += ExpectSameAsTheReader(units, 0);
  }
  EXPECT_GT(plain, 1000u) << "the random lines should hold plain ones";
}

}  // namespace
}  // namespace mbgen
