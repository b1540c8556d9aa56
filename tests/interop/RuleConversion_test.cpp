// The rules of the other frameworks in our rule lines and back: rime's formulas, ibus's
// rule strings, libime's lines.
#include <gtest/gtest.h>

#include <variant>

#include "base/Utf16.h"
#include "interop/ibus/IbusRules.h"
#include "interop/phrases/FormationRule.h"
#include "interop/rime/RimeFormula.h"

namespace mbgen {
namespace {

struct FormulaCase {
  const char* formula;
  int length;
  bool orMore;
  const char* line;    // the rule line, or empty when it cannot be one
  const char* reason;  // a word of the reason when it cannot
};

class RimeFormulas : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(RimeFormulas, BecomeRuleLinesOrSayWhyNot) {
  const FormulaCase& c = GetParam();
  const auto rule = RuleFromRimeFormula(c.formula, c.length, c.orMore);
  if (*c.line != '\0') {
    ASSERT_TRUE(std::holds_alternative<FormationRule>(rule)) << std::get<std::string>(rule);
    EXPECT_EQ(RuleLineText(std::get<FormationRule>(rule)), c.line);
    // And back to the formula rime wrote.
    const auto formula = RimeFormulaFromRule(std::get<FormationRule>(rule));
    ASSERT_EQ(formula.index(), 0u);
    EXPECT_EQ(std::get<0>(formula), c.formula);
  } else {
    ASSERT_TRUE(std::holds_alternative<std::string>(rule));
    EXPECT_NE(std::get<std::string>(rule).find(c.reason), std::string::npos)
        << std::get<std::string>(rule);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RimeFormulas,
    ::testing::Values(
        // wubi86's three rules.
        FormulaCase{"AaAbBaBb", 2, false, "ce2=p11+p12+p21+p22", ""},
        FormulaCase{"AaBaCaCb", 3, false, "ce3=p11+p21+p31+p32", ""},
        FormulaCase{"AaBaCaZa", 4, true, "ca4=p11+p21+p31+n11", ""},
        // Capitals from U count characters from the end: Z the last, U the sixth last.
        FormulaCase{"YaUb", 2, true, "ca2=n21+n62", ""},
        FormulaCase{"HhAa", 8, false, "ce8=p88+p11", ""},
        // Small letters from u count code units from the end: cangjie5's rules.
        FormulaCase{"AaAzBaBbBz", 2, false, "", "from the end"},
        FormulaCase{"AaBzCaYzZz", 4, true, "", "from the end"},
        FormulaCase{"Ia", 2, false, "", "past the eighth"},
        FormulaCase{"Ai", 2, false, "", "past the eighth"},
        FormulaCase{"AaB", 2, false, "", "pairs"}, FormulaCase{"aA", 2, false, "", "capital"},
        FormulaCase{"", 2, false, "", "pairs"}, FormulaCase{"AaAb", 9, false, "", "up to 8"}));

TEST(RimeFormulas, RulesRimeCannotSayAreRefused) {
  const auto seventhFromEnd = RimeFormulaFromRule(*ParseRuleLine(u"ca8=n71+p11"));
  ASSERT_EQ(seventhFromEnd.index(), 1u);
  EXPECT_NE(std::get<1>(seventhFromEnd).find("six"), std::string::npos);
  const auto zero = RimeFormulaFromRule(*ParseRuleLine(u"ca0=n88+p10"));
  ASSERT_EQ(zero.index(), 1u);
}

TEST(RuleLines, ReadAsTheDescriptionReaderDoesAndWriteBack) {
  const auto rule = ParseRuleLine(u"ca4=p11+p21+p31+n11");
  ASSERT_TRUE(rule);
  EXPECT_TRUE(rule->orMore);
  EXPECT_EQ(rule->length, 4);
  ASSERT_EQ(rule->parts.size(), 4u);
  EXPECT_EQ(rule->parts[3], (RulePart{true, 1, 1}));
  EXPECT_TRUE(rule->appliesTo(4) && rule->appliesTo(9) && !rule->appliesTo(3));
  // Separators are not looked at, as the description reader does not.
  EXPECT_EQ(ParseRuleLine(u"ce2:p11,p12"), ParseRuleLine(u"ce2=p11+p12"));
  for (std::u16string_view bad : {u"ce2", u"ce2=p11+p1", u"ce9=p11", u"ce2=q11", u"ce2=p19",
                                  u"cx2=p11", u"ce2=p11+p12+p21+p22+p31+p32+p41+p42+p51"}) {
    EXPECT_FALSE(ParseRuleLine(bad)) << Utf8FromUtf16(bad);
  }
}

TEST(IbusRules, BecomeRuleLinesAndUnitsFromTheEndAreReportedByTheirText) {
  ImportReport report;
  const auto lines = RuleLinesFromIbusRules(
      "ce2:p11+p12+p21+p22;ce3:p11+p21+p31+p32;ca4:p11+p21+p31+p-11; ;ca5:p11+p1-1;cx2:p11;"
      "ce2:p11+q2",
      {"t.db"}, report);
  EXPECT_EQ(lines, (std::vector<std::string>{"ce2=p11+p12+p21+p22", "ce3=p11+p21+p31+p32",
                                             "ca4=p11+p21+p31+n11"}));
  ASSERT_EQ(report.notes().size(), 3u);
  EXPECT_NE(report.notes()[0].text.find("ca5:p11+p1-1"), std::string::npos);
  EXPECT_NE(report.notes()[0].text.find("from the end"), std::string::npos);
  EXPECT_NE(report.notes()[1].text.find("cx2:p11"), std::string::npos);
  // Our lines in ibus's words read back as the same lines.
  const std::string ibus =
      IbusRulesFromRuleLines({u"ce2=p11+p12+p21+p22", u"ca4=p11+p21+p31+n11", u"not a rule"});
  EXPECT_EQ(ibus, "ce2:p11+p12+p21+p22;ca4:p11+p21+p31+p-11");
  ImportReport again;
  EXPECT_EQ(RuleLinesFromIbusRules(ibus, {"t.db"}, again),
            (std::vector<std::string>{"ce2=p11+p12+p21+p22", "ca4=p11+p21+p31+n11"}));
  EXPECT_TRUE(again.notes().empty());
}

}  // namespace
}  // namespace mbgen
