#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mbgen {

// One part of a word-formation rule: a code unit of one character of the phrase.
struct RulePart {
  bool fromEnd = false;  // "n": the character counts from the last one
  int character = 1;     // 1 is the first (or, fromEnd, the last) character
  int unit = 1;          // 1 is the first unit of that character's code
  friend bool operator==(const RulePart&, const RulePart&) = default;
};

// A rule line as the other frameworks and the phrase coder see it: "ce2=p11+p12+p21+p22"
// is exactly two characters, "ca4=..." four or more.
struct FormationRule {
  bool orMore = false;  // "ca"; "ce" when false
  int length = 0;       // the digit after "ca" or "ce"
  std::vector<RulePart> parts;
  friend bool operator==(const FormationRule&, const FormationRule&) = default;

  bool appliesTo(std::size_t characters) const {
    return orMore ? characters >= static_cast<std::size_t>(length)
                  : characters == static_cast<std::size_t>(length);
  }
};

// The longest rule a source can hold: eight parts, each digit 0 to 8.
inline constexpr int kMaxRuleParts = 8;
inline constexpr int kMaxRuleDigit = 8;

// Reads a rule line of a source (separators are not looked at, as the description
// reader does not); none when it breaks the grammar.
std::optional<FormationRule> ParseRuleLine(std::u16string_view line);

// Whether a rule can be written as a rule line: 1 to 8 parts, every digit 0 to 8.
bool FitsRuleLine(const FormationRule& rule);

// The rule line "ce2=p11+p12+p21+p22" of a rule that fits.
std::string RuleLineText(const FormationRule& rule);

// The rule whose parts say the same in the other frameworks' words, for messages:
// "p21" is "character 2, unit 1".
std::string DescribeRulePart(const RulePart& part);

}  // namespace mbgen
