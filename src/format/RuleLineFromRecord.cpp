/*
 * Turns an encoded rule record back into its text line. The header word is split and checked
 * first, then each element adds its letter and two digits. The first word that fails a check ends
 * the work, and the partly built line is dropped in favour of that word's number and a reason.
 */
#include "format/RuleLineFromRecord.h"

namespace mbgen {
namespace {

constexpr std::uint32_t kMaxElements = 8;
constexpr std::uint32_t kMaxDigit = 8;

char16_t Digit(std::uint32_t value) {
  return static_cast<char16_t>(u'0' + value);
}

}  // namespace

std::variant<std::u16string, RuleRecordFault> RuleLineFromRecord(const RuleRecord& record) {
  const std::uint32_t header = record[0];
  // A header of 0x00040200 splits into 4 elements, rule digit 2 and flag 0, which begins the line
  // as ce2=.
  const std::uint32_t elements = header >> 16;
  const std::uint32_t ruleDigit = (header >> 8) & 0xFF;
  const std::uint32_t letterFlag = header & 0xFF;
  // This bound also keeps the loop's reads inside the record, since element 8 ends at word 16 of 0
  // to 24.
  if (elements < 1 || elements > kMaxElements) {
    return RuleRecordFault{0, "the element count " + std::to_string(elements) + " is not 1 to 8"};
  }
  if (ruleDigit > kMaxDigit) {
    return RuleRecordFault{0, "the rule digit " + std::to_string(ruleDigit) + " is not 0 to 8"};
  }
  if (letterFlag > 1) {
    return RuleRecordFault{
        0, "the rule letter flag " + std::to_string(letterFlag) + " is neither 1 (a) nor 0 (e)"};
  }
  std::u16string line = u"c";
  line += letterFlag == 1 ? u'a' : u'e';
  line += Digit(ruleDigit);
  line += u'=';
  for (std::uint32_t j = 1; j <= elements; ++j) {
    const std::uint32_t letter = record[std::size_t{2} * j - 1];
    const std::uint32_t digits = record[std::size_t{2} * j];
    if (letter > 1) {
      return RuleRecordFault{2 * j - 1, "element " + std::to_string(j) + ": the letter word " +
                                            std::to_string(letter) + " is neither 0 (p) nor 1 (n)"};
    }
    // The first digit is the low half: 0x00020001 gives 1 and 2, written p12 after letter word 0.
    const std::uint32_t first = digits & 0xFFFF;
    const std::uint32_t second = digits >> 16;
    if (first > kMaxDigit || second > kMaxDigit) {
      return RuleRecordFault{2 * j, "element " + std::to_string(j) + ": the digits " +
                                        std::to_string(first) + " and " + std::to_string(second) +
                                        " are not both 0 to 8"};
    }
    if (j > 1) line += u'+';
    line += letter == 1 ? u'n' : u'p';
    line += Digit(first);
    line += Digit(second);
  }
  return line;
}

}  // namespace mbgen
