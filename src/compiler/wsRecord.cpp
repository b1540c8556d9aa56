/*
 * Builds sort keys in which equal codes compare by entry number, since the number is padded to a
 * fixed width.
 */
#include "compiler/wsRecord.h"

namespace mbgen {

std::u16string FormatEntryNumber(std::uint32_t number) {
  std::u16string digits;
  // The body runs at least once, so 0 gives "0".
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + number % 10));
    number /= 10;
  } while (number != 0);
  // 42 gets six spaces in front; nine digits stay whole.
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), u' ');
  return digits;
}

wsRecord MakePendingRecord(std::u16string_view code, std::uint32_t number,
                           std::u16string_view word) {
  wsRecord record;
  record.CodeLength = static_cast<std::uint16_t>(code.size());
  record.SortKey = std::u16string(code) + FormatEntryNumber(number);
  record.WordLength = static_cast<std::uint16_t>(word.size());
  record.Word = word;
  return record;
}

}  // namespace mbgen
