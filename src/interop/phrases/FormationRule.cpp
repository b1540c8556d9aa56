/*
 * Converts word-formation rules between their line form and FormationRule, and words a part for
 * messages. Reading checks the shape and the digits itself; writing checks nothing, so a rule
 * built elsewhere must pass FitsRuleLine first. The line of a rule that passes parses back to an
 * equal rule.
 */
#include "interop/phrases/FormationRule.h"

namespace mbgen {
namespace {

std::optional<int> Digit(char16_t c) {
  if (c < u'0' || c > u'0' + kMaxRuleDigit) return std::nullopt;
  return static_cast<int>(c - u'0');
}

}  // namespace

// Each part fills four units, so part j begins at unit 4 * j. "ce2=p11+p12+p21+p22" has 19 units:
// 19 % 4 is 3, 19 / 4 gives 4 parts, at 4, 8, 12 and 16.
std::optional<FormationRule> ParseRuleLine(std::u16string_view line) {
  // c, a or e, the digit, a separator, then per part a letter, two digits and a separator.
  if (line.size() < 7 || line.size() % 4 != 3) return std::nullopt;
  if (line[0] != u'c' || (line[1] != u'a' && line[1] != u'e')) return std::nullopt;
  const auto length = Digit(line[2]);
  if (!length) return std::nullopt;
  FormationRule rule;
  rule.orMore = line[1] == u'a';
  rule.length = *length;
  const std::size_t parts = line.size() / 4;
  if (parts > static_cast<std::size_t>(kMaxRuleParts)) return std::nullopt;
  for (std::size_t j = 1; j <= parts; ++j) {
    const char16_t letter = line[4 * j];
    const auto character = Digit(line[4 * j + 1]);
    const auto unit = Digit(line[4 * j + 2]);
    // A digit 0 is accepted here; PhraseCoder lets such a part add nothing.
    if ((letter != u'p' && letter != u'n') || !character || !unit) return std::nullopt;
    rule.parts.push_back({letter == u'n', *character, *unit});
  }
  return rule;
}

bool FitsRuleLine(const FormationRule& rule) {
  auto digit = [](int d) { return d >= 0 && d <= kMaxRuleDigit; };
  if (rule.parts.empty() || rule.parts.size() > static_cast<std::size_t>(kMaxRuleParts)) {
    return false;
  }
  if (!digit(rule.length)) return false;
  for (const RulePart& part : rule.parts) {
    if (!digit(part.character) || !digit(part.unit)) return false;
  }
  return true;
}

// Numbers above 9 would take two places and shift the parts that the parser finds by position.
std::string RuleLineText(const FormationRule& rule) {
  std::string text = rule.orMore ? "ca" : "ce";
  text += std::to_string(rule.length);
  char separator = '=';
  for (const RulePart& part : rule.parts) {
    text += separator;
    text += part.fromEnd ? 'n' : 'p';
    text += std::to_string(part.character);
    text += std::to_string(part.unit);
    separator = '+';
  }
  return text;
}

std::string DescribeRulePart(const RulePart& part) {
  return "character " + std::to_string(part.character) + (part.fromEnd ? " from the end" : "") +
         ", unit " + std::to_string(part.unit);
}

}  // namespace mbgen
