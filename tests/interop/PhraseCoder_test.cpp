// Codes of new phrases by a table's rules.
#include "interop/phrases/PhraseCoder.h"

#include <gtest/gtest.h>

#include "base/Utf16.h"

namespace mbgen {
namespace {

// Rules as wubi's, and characters with their codes: 工 has a phrase-building code, 一 two
// longest codes, 乙 a code of one key.
TableContent Content() {
  TableContent content;
  content.ruleLines = {u"ce2=p11+p12+p21+p22", u"ce3=p11+p21+p31+p32", u"ca4=p11+p21+p31+n11",
                       u"ca6=p11+p21+n21+n11"};
  content.entries = {{u"工", u"a"},  {u"工", u"aaaa"},         {u"了", u"b"},     {u"了", u"bnh"},
                     {u"一", u"gg"}, {u"一", u"ggll"},         {u"一", u"ghkk"},  {u"丁", u"sh"},
                     {u"乙", u"z"},  {u"\U00020000", u"xyzw"}, {u"国家", u"lgpe"}};
  content.stems = {{u'工', u"aa"}};
  return content;
}

std::string Codes(const PhraseCoder& coder, std::u16string_view phrase) {
  const auto result = coder.encode(phrase);
  if (const auto* fault = std::get_if<PhraseCoder::Fault>(&result)) return "! " + fault->reason;
  std::string text;
  for (const std::u16string& code : std::get<std::vector<std::u16string>>(result)) {
    if (!text.empty()) text += " ";
    text += Utf8FromUtf16(code);
  }
  return text;
}

struct PhraseCase {
  const char16_t* phrase;
  const char* codes;  // space-separated candidates, or "! reason"
};

class Phrases : public ::testing::TestWithParam<PhraseCase> {};

TEST_P(Phrases, TakeTheirCodesFromTheRuleForTheirLength) {
  const PhraseCoder coder(Content());
  const std::string got = Codes(coder, GetParam().phrase);
  const std::string want = GetParam().codes;
  if (want.starts_with("!")) {
    EXPECT_TRUE(got.starts_with("!") && got.find(want.substr(2)) != std::string::npos) << got;
  } else {
    EXPECT_EQ(got, want);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Phrases,
    ::testing::Values(
        // The phrase-building code aa stands for 工, not its longest code aaaa.
        PhraseCase{u"工了", "aabn"},
        // Two longest codes of 一 give two candidates.
        PhraseCase{u"一了", "ggbn ghbn"}, PhraseCase{u"了一", "bngg bngh"},
        PhraseCase{u"工了丁", "absh"},
        // ca4 for four and five; nXY counts from the last character.
        PhraseCase{u"工了丁工", "absa"}, PhraseCase{u"工了丁工了", "absb"},
        // ca6 is the longest ca rule that applies to six and more.
        PhraseCase{u"丁工了丁工了", "saab"},
        // A code shorter than the unit a part names adds nothing for that part.
        PhraseCase{u"工乙乙", "azz"},
        // A character outside the Basic Multilingual Plane is one character.
        PhraseCase{u"\U00020000工", "xyaa"},
        PhraseCase{u"工中", "! the character '中' has no code"},
        PhraseCase{u"工", "! no rule is for phrases of 1 character"},
        // A phrase of the table is no character: its code is no character's code.
        PhraseCase{u"国家工", "! has no code"}));

TEST(PhraseCoder, CandidatesAreCappedWhenManyCharactersHaveSeveralCodes) {
  TableContent content;
  content.ruleLines = {u"ca2=p11+p21+p31+p41+p51+p61+p71+p81"};
  for (const char16_t* c : {u"一", u"二"}) {
    for (const char16_t* code : {u"ab", u"cd", u"ef"}) content.entries.push_back({c, code});
  }
  const PhraseCoder coder(content);
  const auto result = coder.encode(u"一二一二一二一二");
  const auto& codes = std::get<std::vector<std::u16string>>(result);
  EXPECT_EQ(codes.size(), PhraseCoder::kMaxCandidates);
  EXPECT_EQ(codes.front(), u"aaaaaaaa");
}

}  // namespace
}  // namespace mbgen
