// Codes of new phrases by a table's rules.
#include "interop/phrases/PhraseCoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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
  content.formationCodes = {{u'工', u"aa"}};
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
        // Only the characters the rule takes need a code, as in ibus-table and libime: 中
        // and ， here stand where ca4 takes nothing.
        PhraseCase{u"工了丁中工", "absa"}, PhraseCase{u"工了丁，工", "absa"},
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

// Many codes of one character that differ only in units no part reads give one code, at
// once: the choices are never walked one by one (1,000^4 of them here).
TEST(PhraseCoder, ChoicesThatGiveTheSameCodeAreNotWalked) {
  TableContent content;
  content.ruleLines = {u"ca4=p11+p21+p31+n11"};
  for (int i = 0; i < 1000; ++i) {
    std::u16string code = u"a";
    for (int v = i, d = 0; d < 3; ++d, v /= 10) code += static_cast<char16_t>(u'b' + v % 10);
    content.entries.push_back({u"甲", code});
  }
  const PhraseCoder coder(content);
  EXPECT_EQ(Codes(coder, u"甲甲甲甲"), "aaaa");
  // The units that differ, read by a part, still give a code for each choice, capped.
  content.ruleLines = {u"ca4=p14+p24+p34+n14"};
  const PhraseCoder reading(content);
  const auto codes = std::get<std::vector<std::u16string>>(reading.encode(u"甲甲甲甲"));
  ASSERT_EQ(codes.size(), PhraseCoder::kMaxCandidates);
  EXPECT_EQ(codes[0], u"bbbb");
  EXPECT_EQ(codes[1], u"bbbc");
}

// Every choice of one code per character, the last character fastest, each new code kept:
// the candidates and their order as the coder must give them.
std::vector<std::u16string> WalkEveryChoice(const FormationRule& rule,
                                            const std::vector<std::vector<std::u16string>>& of) {
  const std::size_t n = of.size();
  std::vector<std::size_t> choice(n, 0);
  std::vector<std::u16string> results;
  for (;;) {
    std::u16string code;
    for (const RulePart& part : rule.parts) {
      const auto index = static_cast<std::size_t>(part.character);
      if (index == 0 || index > n) continue;
      const std::u16string& c =
          of[part.fromEnd ? n - index : index - 1][choice[part.fromEnd ? n - index : index - 1]];
      const auto unit = static_cast<std::size_t>(part.unit);
      if (unit >= 1 && unit <= c.size()) code += c[unit - 1];
    }
    if (!code.empty() && std::find(results.begin(), results.end(), code) == results.end()) {
      results.push_back(code);
    }
    if (results.size() >= PhraseCoder::kMaxCandidates) break;
    std::size_t k = n;
    while (k > 0 && ++choice[k - 1] == of[k - 1].size()) choice[--k] = 0;
    if (k == 0) break;
  }
  return results;
}

TEST(PhraseCoder, CandidatesComeInTheOrderOfEveryChoiceWalked) {
  std::mt19937 random(27);
  const char16_t* characters[] = {u"一", u"二", u"三", u"四", u"五"};
  const std::vector<std::u16string> rules = {u"ca2=p11+p12+n11+n12", u"ca2=p11+p21+p31+n11",
                                             u"ca3=p13+p11+n21+n13+p22",
                                             u"ca2=p11+p21+p31+p41+p51+p12+p22+p32"};
  for (int round = 0; round < 300; ++round) {
    TableContent content;
    content.ruleLines = {rules[round % rules.size()]};
    std::vector<std::vector<std::u16string>> codesOf;
    for (const char16_t* c : characters) {
      std::vector<std::u16string> codes;
      const std::size_t count = 1 + random() % 5;
      for (std::size_t i = 0; i < count; ++i) {
        std::u16string code;
        const std::size_t length = 1 + random() % 4;
        for (std::size_t u = 0; u < length; ++u) code += static_cast<char16_t>(u'a' + random() % 3);
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
        codes.push_back(code);
        content.entries.push_back({c, code});
      }
      // The coder keeps a character's longest codes.
      std::size_t longest = 0;
      for (const auto& code : codes) longest = std::max(longest, code.size());
      std::erase_if(codes, [&](const std::u16string& code) { return code.size() != longest; });
      codesOf.push_back(codes);
    }
    const PhraseCoder coder(content);
    const std::size_t length = 3 + random() % 3;
    std::u16string phrase;
    std::vector<std::vector<std::u16string>> of;
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t c = random() % 5;
      phrase += characters[c];
      of.push_back(codesOf[c]);
    }
    const auto got = coder.encode(phrase);
    const std::vector<std::u16string> want = WalkEveryChoice(coder.rules().front(), of);
    if (want.empty()) {
      EXPECT_TRUE(std::holds_alternative<PhraseCoder::Fault>(got));
    } else {
      ASSERT_TRUE(std::holds_alternative<std::vector<std::u16string>>(got));
      EXPECT_EQ(std::get<std::vector<std::u16string>>(got), want) << Utf8FromUtf16(phrase);
    }
  }
}

}  // namespace
}  // namespace mbgen
