/*
 * Compares two entries through views that spell out only the number's digits and read the code
 * from the caller's storage, walking both keys in step until a folded unit differs.
 */
#include "format/CompareSortKeys.h"

#include <algorithm>

namespace mbgen {
namespace {

// A sort key seen as code then "%8d" of the number, without building it.
class SortKeyView {
 public:
  SortKeyView(std::u16string_view code, std::uint32_t number) : code_(code) {
    // Ten digits hold the largest 32-bit number, 4294967295.
    char16_t digits[10];
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<char16_t>(u'0' + number % 10);
      number /= 10;
    } while (number != 0);
    numberLength_ = std::max<std::size_t>(n, 8);
    // The digits were collected lowest first, so 42 becomes six spaces, then 4 and 2.
    std::fill(number_, number_ + numberLength_ - n, u' ');
    for (std::size_t i = 0; i < n; ++i) number_[numberLength_ - 1 - i] = digits[i];
  }
  std::size_t size() const { return code_.size() + numberLength_; }
  char16_t operator[](std::size_t i) const {
    return i < code_.size() ? code_[i] : number_[i - code_.size()];
  }

 private:
  std::u16string_view code_;
  char16_t number_[10];
  std::size_t numberLength_;
};

}  // namespace

int CompareSortKeys(std::u16string_view codeA, std::uint32_t numberA, std::u16string_view codeB,
                    std::uint32_t numberB) {
  const SortKeyView a(codeA, numberA);
  const SortKeyView b(codeB, numberB);
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // With codes of unequal length, number meets code: for ab with 5 against abc with 3, index 2
    // sets a padding space against C, so ab goes first.
    const int fa = FoldedUnit(a[i]);
    const int fb = FoldedUnit(b[i]);
    if (fa != fb) return fa - fb;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

}  // namespace mbgen
