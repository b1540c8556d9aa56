/*
 * Packs each rule line into a record of numbers and stops at the first failure. Lines are numbered
 * from 0 and elements from 1 in the failures reported. After a failure the table may be partly
 * filled.
 */
#include "source/ParseRules.h"

namespace mbgen {
namespace {

bool IsRuleDigit(char16_t c) {
  return c >= u'0' && c <= u'8';
}

std::optional<FailedCheck> Failure(CheckFailure kind, int line, int element = 0,
                                   char16_t character = 0) {
  return FailedCheck{kind, line, element, character};
}

// One rule line "cXd=Lab+Lab...": positions 4j+1..4j+3 (1-based) hold element j.
std::optional<FailedCheck> ParseRuleLine(std::u16string_view s, int line, RuleRecord& record) {
  const std::size_t len = s.size();
  // Three leading characters plus four per element give lengths of 4n + 3. Length 3 passes this
  // test and is caught by the next, which also makes s[2] readable.
  if (len % 4 != 3) return Failure(CheckFailure::RuleLengthNotValid, line);
  if (len < 7) return Failure(CheckFailure::RuleTooShort, line);
  if (!IsRuleDigit(s[2])) return Failure(CheckFailure::RuleDigitNotValid, line, 0, s[2]);
  const std::size_t elements = len / 4;
  if (elements > 8) return Failure(CheckFailure::RuleTooManyElements, line);

  const std::uint32_t letterFlag = s[1] == u'a' ? 1 : 0;
  // The element count goes above bit 16, the digit into bits 8 to 15 and the letter flag into bit
  // 0: "ca2=p11+p21" gives 0x00020201.
  record[0] = static_cast<std::uint32_t>(elements << 16) +
              (static_cast<std::uint32_t>(s[2] - u'0') << 8) + letterFlag;
  for (std::size_t j = 1; j <= elements; ++j) {
    const int element = static_cast<int>(j);
    const char16_t letter = s[4 * j];
    if (letter == u'p') {
      record[2 * j - 1] = 0;
    } else if (letter == u'n') {
      record[2 * j - 1] = 1;
    } else {
      return Failure(CheckFailure::RuleElementLetter, line, element, letter);
    }
    const char16_t first = s[4 * j + 1];
    const char16_t second = s[4 * j + 2];
    if (!IsRuleDigit(first) || !IsRuleDigit(second)) {
      // When both digits are wrong, the first is reported.
      return Failure(CheckFailure::RuleElementDigit, line, element,
                     IsRuleDigit(first) ? second : first);
    }
    // The first digit takes the low half and the second the high half, so p21 gives 0x00010002.
    record[2 * j] = static_cast<std::uint32_t>(first - u'0') +
                    (static_cast<std::uint32_t>(second - u'0') << 16);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FailedCheck> ParseRules(const std::vector<std::u16string>& ruleLines,
                                      std::array<RuleRecord, layout::kMaxRuleCount>& ruleTable) {
  // Lines beyond the table's size are not parsed, which keeps the index within the array.
  for (std::size_t i = 0; i < ruleLines.size() && i < ruleTable.size(); ++i) {
    if (auto failure = ParseRuleLine(ruleLines[i], static_cast<int>(i), ruleTable[i])) {
      return failure;
    }
  }
  return std::nullopt;
}

}  // namespace mbgen
