/*
 * Translates between rime's letter-pair formulas and FormationRule, one direction per function.
 * Both work pair by pair and stop at the first pair or part they cannot carry over. A refusal is
 * returned as text in the variant's second alternative, not thrown, so the caller decides how to
 * report it.
 */
#include "interop/rime/RimeFormula.h"

namespace mbgen {
namespace {

// Letters from this one on count from the end: U..Z are the sixth last to the last.
constexpr char kFirstFromEnd = 'U';
constexpr int kFromEndLetters = 6;

}  // namespace

std::variant<FormationRule, std::string> RuleFromRimeFormula(std::string_view formula, int length,
                                                             bool orMore) {
  if (formula.empty() || formula.size() % 2 != 0) {
    return std::string("the formula is not pairs of a capital and a small letter");
  }
  if (length < 0 || length > kMaxRuleDigit) {
    return "a rule line names phrase lengths up to 8, not " + std::to_string(length);
  }
  FormationRule rule;
  rule.orMore = orMore;
  rule.length = length;
  for (std::size_t i = 0; i < formula.size(); i += 2) {
    const char c = formula[i];
    const char u = formula[i + 1];
    const std::string pair(formula.substr(i, 2));
    if (c < 'A' || c > 'Z' || u < 'a' || u > 'z') {
      return "the pair " + pair + " is not a capital and a small letter";
    }
    RulePart part;
    if (c >= kFirstFromEnd) {
      part.fromEnd = true;
      // Z gives 1, the last character, and U gives 6, so a part counted from the end holds 1 to 6.
      part.character = 'Z' - c + 1;
    } else {
      part.character = c - 'A' + 1;
    }
    // The sum is 'u', the small counterpart of U: "Az" stops here, while "At" passes and then
    // fails the digit limit below as unit 20.
    if (u >= kFirstFromEnd - 'A' + 'a') {
      return "the pair " + pair +
             " counts code units from the end of a character's code, which a rule line "
             "cannot say";
    }
    part.unit = u - 'a' + 1;
    if (part.character > kMaxRuleDigit || part.unit > kMaxRuleDigit) {
      return "the pair " + pair + " names a character or unit past the eighth";
    }
    rule.parts.push_back(part);
  }
  if (rule.parts.size() > static_cast<std::size_t>(kMaxRuleParts)) {
    return std::string("the formula has more than 8 pairs");
  }
  return rule;
}

std::variant<std::string, std::string> RimeFormulaFromRule(const FormationRule& rule) {
  std::string formula;
  for (const RulePart& part : rule.parts) {
    if (part.character < 1 || part.unit < 1) {
      // Both alternatives are std::string, so the index has to say which one is meant; 1 is the
      // reason.
      return std::variant<std::string, std::string>(
          std::in_place_index<1>, "the part " + DescribeRulePart(part) + " names a zero");
    }
    // A seventh from the end would come out as 'Z' - 7 + 1, which is T, and T reads as the
    // twentieth from the start.
    if (part.fromEnd && part.character > kFromEndLetters) {
      return std::variant<std::string, std::string>(
          std::in_place_index<1>,
          "rime counts at most six characters from the end: " + DescribeRulePart(part));
    }
    formula += part.fromEnd ? static_cast<char>('Z' - part.character + 1)
                            : static_cast<char>('A' + part.character - 1);
    formula += static_cast<char>('a' + part.unit - 1);
  }
  return std::variant<std::string, std::string>(std::in_place_index<0>, formula);
}

}  // namespace mbgen
