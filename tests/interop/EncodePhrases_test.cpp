// Coding a list of phrases, line by line, as encode does.
#include "interop/phrases/EncodePhrases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "base/Utf16.h"
#include "support/Fixtures.h"

namespace mbgen {

// GoogleTest finds PrintTo by the namespace of its argument, so it stands in mbgen itself and not
// in the unnamed namespace below. A failed comparison then shows the line and reason of a skip as
// text.
void PrintTo(const SkippedPhrase& skip, std::ostream* out) {
  *out << "line " << skip.line << ": " << skip.reason;
}

namespace {

// wubi's two-character rule and the longer ones; 一 has two longest codes.
TableContent Content() {
  TableContent content;
  content.maxCodes = 4;
  // ce2 is for exactly two characters, ce3 for three, ca4 for four or more. 工了 takes two keys of
  // each character, aa and bn, which gives aabn.
  content.ruleLines = {u"ce2=p11+p12+p21+p22", u"ce3=p11+p21+p31+p32", u"ca4=p11+p21+p31+n11"};
  content.entries = {{u"工", u"aaaa"}, {u"了", u"bnh"}, {u"一", u"ggll"}, {u"一", u"ghkk"}};
  return content;
}

struct ListCase {
  const char* what;
  std::string list;
  // Unset, the phrases are coded as a plain list, without a source's limits. A number is the
  // source's MaxCodes and turns on both the limit on codes and the one on the length of a word.
  std::optional<std::size_t> sourceMaxCodes;
  std::string text;  // phrase<TAB>code lines
  // coded counts phrases, codes the candidates written. 一了 adds one to coded and two to codes; a
  // phrase whose codes are all too long still adds one to coded.
  std::size_t coded, codes;
  // One line can stand here more than once, since each code that is too long is listed by itself.
  std::vector<SkippedPhrase> skipped;
};

class PhraseLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(PhraseLists, AreCodedLineByLine) {
  const ListCase& c = GetParam();
  const PhraseCoder coder(Content());
  const EncodedPhrases got = EncodePhrases(c.list, coder, c.sourceMaxCodes);
  EXPECT_EQ(got.text, c.text);
  EXPECT_EQ(got.coded, c.coded);
  EXPECT_EQ(got.codes, c.codes);
  EXPECT_EQ(got.skipped, c.skipped);
  // The entries, kept only for a source, are the lines of the text.
  if (!c.sourceMaxCodes) {
    EXPECT_TRUE(got.entries.empty());
    return;
  }
  std::string lines;
  for (const NewEntry& e : got.entries) {
    lines += Utf8FromUtf16(e.word) + "\t" + Utf8FromUtf16(e.code) + "\n";
  }
  EXPECT_EQ(lines, got.text);
}

// Each character is one UTF-16 unit, so this is one over the 15 a source word keeps. ca4 takes the
// first key of the first, second, third and last character, which gives aaaa.
const std::string k16 = "工工工工工工工工工工工工工工工工";  // sixteen characters

INSTANTIATE_TEST_SUITE_P(
    Cases, PhraseLists,
    ::testing::Values(
        ListCase{"a weight after a tab is not used, blanks and blank lines are passed over",
                 "工了\t5\n\n  一了 \r\n",
                 std::nullopt,
                 "工了\taabn\n一了\tggbn\n一了\tghbn\n",
                 2,
                 3,
                 {}},
        ListCase{"a byte-order mark is passed over, a last line without LF counts",
                 "\xEF\xBB\xBF了工\n工了",
                 std::nullopt,
                 "了工\tbnaa\n工了\taabn\n",
                 2,
                 2,
                 {}},
        ListCase{"a line of no UTF-8 text is skipped and the next one coded",
                 "\xFF\xFE\n工了\n",
                 std::nullopt,
                 "工了\taabn\n",
                 1,
                 1,
                 {{1, "the line is no UTF-8 text"}}},
        ListCase{"a character without a code skips its phrase",
                 "工x\n了工\n",
                 std::nullopt,
                 "了工\tbnaa\n",
                 1,
                 1,
                 {{1, "the phrase '工x': the character 'x' has no code"}}},
        ListCase{"a phrase no source word can hold is coded for a list",
                 k16 + "\n",
                 std::nullopt,
                 k16 + "\taaaa\n",
                 1,
                 1,
                 {}},
        ListCase{"but skipped for a source",
                 k16 + "\n",
                 std::optional<std::size_t>(4),
                 "",
                 0,
                 0,
                 {{1, "the word '" + k16 + "' has 16 units; a source word keeps 15"}}},
        ListCase{"a code longer than the source's MaxCodes is skipped, the phrase still coded",
                 "一了\n工了\n",
                 std::optional<std::size_t>(3),
                 "",
                 2,
                 0,
                 {{1, "the code ggbn of '一了' is longer than MaxCodes"},
                  {1, "the code ghbn of '一了' is longer than MaxCodes"},
                  {2, "the code aabn of '工了' is longer than MaxCodes"}}}),
    [](const auto& p) { return test::CaseName(p.param.what); });

// A source may give a character a code with a line feed or a tab in it (the compile files
// it without a second key): the phrase's code that takes that unit cannot stand on a line
// of the list, and is skipped with the unit escaped in its message.
TEST(EncodePhrases, ACodeHoldingAControlCharacterIsSkippedWithItShownEscaped) {
  TableContent content;
  content.maxCodes = 4;
  content.ruleLines = {u"ce2=p11+p12+p21+p22"};
  content.entries = {{u"甲", u"a\nbc"}, {u"乙", u"defg"}, {u"丙", u"df\tg"}, {u"丁", u"\tabc"}};
  const EncodedPhrases got = EncodePhrases("甲乙\n乙丙\n丁乙\n", PhraseCoder(content));
  EXPECT_EQ(got.text, "乙丙\tdedf\n");
  EXPECT_EQ(got.coded, 3u);
  EXPECT_EQ(got.codes, 1u);
  const std::vector<SkippedPhrase> skipped = {
      {1, "the code a\\u000Ade of '甲乙' holds a control character, which its line cannot carry"},
      {3, "the code \\u0009ade of '丁乙' holds a control character, which its line cannot carry"}};
  EXPECT_EQ(got.skipped, skipped);
}

// The entries a source has are read from its own lines, from its text on: a new entry it
// has, or one already added, is not added again; a source without a last CR LF gets one
// before the new lines.
TEST(AppendEntries, AddsOnlyWhatTheSourceLinesDoNotHold) {
  const std::u16string head = u"[Description]\r\nName=t\r\n[Text]\r\n";
  const std::vector<NewEntry> entries = {
      {u"甲乙", u"ab"}, {u"丙丁", u"cd"}, {u"甲乙", u"ab"}, {u"甲乙", u"ac"}, {u"乙", u"b"}};
  struct Case {
    std::u16string text;  // after the description
    std::u16string added;
    bool lineEndAdded;
  } cases[] = {
      {u"甲乙ab\r\n乙b\r\n", u"丙丁cd\r\n甲乙ac\r\n", false},
      // A compile reads no code of a last line without CR LF of two units: 乙 has none.
      {u"甲乙ab\r\n乙b", u"\r\n丙丁cd\r\n甲乙ac\r\n乙b\r\n", true},
      {u"", u"甲乙ab\r\n丙丁cd\r\n甲乙ac\r\n乙b\r\n", false},
  };
  for (const Case& c : cases) {
    const std::u16string units = head + c.text;
    const AppendedSource got = AppendEntries(units, head.size(), entries);
    EXPECT_EQ(got.units, units + c.added) << Utf8FromUtf16(c.text);
    EXPECT_EQ(got.lineEndAdded, c.lineEndAdded);
    const auto lines = static_cast<std::size_t>(std::count(c.added.begin(), c.added.end(), u'\n'));
    EXPECT_EQ(got.added, lines - (c.lineEndAdded ? 1 : 0));
  }
}

}  // namespace
}  // namespace mbgen
