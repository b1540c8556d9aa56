// The fast order of codes of a source's keys against the order a compile gives them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "format/CompareSortKeys.h"
#include "source/KeySet.h"

namespace mbgen {
namespace {

int Sign(int v) {
  return (v > 0) - (v < 0);
}

// Codes of the keys, sharing prefixes, of up to 14 keys (past the ten that are packed):
// the packed numbers order as CompareCodesAsCompiled does wherever their units differ, and
// wholly where neither code is longer than the packed keys; the byte and unit comparisons
// agree.
TEST(FoldedCodeOrder, OrdersCodesOfKeysAsACompileDoes) {
  constexpr FoldedCodeOrder order(kKeyCharacters);
  std::vector<std::string> codes{"a", "ab", "a,", "a'", "-", "`", "z", "0", "9;", "[\\]"};
  std::mt19937 random(3);
  for (int i = 0; i < 300; ++i) {
    std::string code = i % 3 == 0 ? "abcdefghij" : "";
    const std::size_t length = 1 + random() % 4;
    for (std::size_t k = 0; k < length; ++k) {
      code += static_cast<char>(kKeyCharacters[random() % kKeyCharacters.size()]);
    }
    codes.push_back(code);
  }
  for (const std::string& a : codes) {
    for (const std::string& b : codes) {
      const int expected = Sign(CompareCodesAsCompiled(Utf16FromUtf8(a), Utf16FromUtf8(b)));
      ASSERT_EQ(Sign(CompareCodesAsCompiled(std::string_view(a), std::string_view(b))), expected)
          << a << " " << b;
      const std::uint64_t ka = order.packed(a);
      const std::uint64_t kb = order.packed(b);
      const bool longer =
          FoldedCodeOrder::LongerThanPacked(ka) || FoldedCodeOrder::LongerThanPacked(kb);
      if ((ka >> 4) != (kb >> 4)) {
        EXPECT_EQ(ka < kb ? -1 : 1, expected) << a << " " << b;
      } else if (!longer) {
        EXPECT_EQ(ka == kb ? 0 : ka < kb ? -1 : 1, expected) << a << " " << b;
      }
    }
  }
  EXPECT_EQ(order.rank('~'), 0);  // no key
  // z folds to Z, below [; a to A, above 9.
  EXPECT_LT(order.rank('z'), order.rank('['));
  EXPECT_LT(order.rank('9'), order.rank('a'));
}

}  // namespace
}  // namespace mbgen
