/*
 * Puts a failed check into one phrase for the user, chosen by its kind. Only the fields that
 * belong to that kind are read: the rule line, the element, the character or the length. Limits
 * come from the layout constants where the text is built from them, but several are spelled out in
 * the strings and must be changed together with the checks.
 */
#include "source/FailedCheckText.h"

#include <string>

#include "base/Utf16.h"

namespace mbgen {
namespace {

// A character of the description in words, as the window shows a failed check.
std::string Described(char16_t c) {
  // A blank or control character would be invisible between quotes, so it is named instead: a tab
  // gives "the control character 9".
  if (c == 0x20) return "a blank";
  if (c < 0x20) return "the control character " + std::to_string(static_cast<int>(c));
  return "'" + Utf8FromUtf16(std::u16string_view(&c, 1)) + "'";
}

// Rule lines are stored counting from 0 and shown from 1, while elements are already counted from
// 1 and are printed as they stand.
std::string RuleLine(const FailedCheck& check) {
  return "rule line " + std::to_string(check.ruleLine + 1);
}

}  // namespace

std::string DescribeFailedCheck(const FailedCheck& check) {
  switch (check.kind) {
    case CheckFailure::KeySetTooLong:
      return "the key set (UsedCodes=) is longer than " + std::to_string(layout::kMaxKeyCount) +
             " characters, duplicates counted";
    case CheckFailure::KeySetEmpty:
      return "the key set (UsedCodes=) is empty or missing";
    // The allowed characters are written out by hand here and must match kKeyCharacters.
    case CheckFailure::KeySetBadCharacter:
      return "the key set (UsedCodes=) holds " + Described(check.character) +
             ", which is not a key character (allowed: ',-./0-9;=[\\]` and a-z)";
    case CheckFailure::MaxCodesTooLarge:
      return "the maximum code length (MaxCodes=) is above " + std::to_string(layout::kMaxMaxCodes);
    case CheckFailure::TooManyRuleLines:
      return "there are more than " + std::to_string(layout::kMaxRuleCount) + " rule lines";
    case CheckFailure::RuleCountMismatch:
      return "NumRules= is missing or its first character is not the number of rule lines";
    // The lengths listed are 4n + 3 for 1 to 8 elements, as ParseRuleLine demands.
    case CheckFailure::RuleLengthNotValid:
      return RuleLine(check) + " has a length that is not 7, 11, 15, ... or 35 characters";
    case CheckFailure::RuleTooShort:
      return RuleLine(check) + " is shorter than 7 characters";
    case CheckFailure::RuleDigitNotValid:
      return RuleLine(check) + ": the rule digit " + Described(check.character) + " is not 0 to 8";
    case CheckFailure::RuleTooManyElements:
      return RuleLine(check) + " has more than 8 elements";
    case CheckFailure::RuleElementLetter:
      return RuleLine(check) + ", element " + std::to_string(check.element) + ": " +
             Described(check.character) + " is not p or n";
    case CheckFailure::RuleElementDigit:
      return RuleLine(check) + ", element " + std::to_string(check.element) + ": the digit " +
             Described(check.character) + " is not 0 to 8";
    case CheckFailure::NameTooLong:
      return "the name (Name=) has " + std::to_string(check.length) +
             " units; a code-table file holds at most 128";
    case CheckFailure::WildcardEmpty:
      return "the wildcard key (WildChar=) is empty; a code-table file needs one";
  }
  // Reached only by a kind without a case above, so a new CheckFailure needs its own case.
  return "unknown check";
}

}  // namespace mbgen
