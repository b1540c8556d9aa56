// The two walks over the characters of a UTF-16 word, the phrase coder's (views) and the
// measure's (code points), in one translation unit: their headers must not declare one
// name twice, and they must split every word alike.
#include <gtest/gtest.h>

#include "analysis/CodePositions.h"
#include "interop/phrases/PhraseCoder.h"

namespace mbgen {
namespace {

TEST(CharacterWalks, PhraseCoderAndMeasureSplitAWordAlike) {
  const std::u16string pairOf = u"\U00020000";
  const std::u16string lowAlone(1, u'\xDC00');
  const std::u16string highAlone(1, u'\xD800');
  const std::u16string words[] = {u"",
                                  u"中",
                                  u"中国",
                                  pairOf,
                                  u"a" + pairOf + u"b",
                                  lowAlone + u"x",
                                  u"x" + highAlone,
                                  highAlone + highAlone + pairOf};
  for (const std::u16string& word : words) {
    const std::vector<std::u16string_view> views = CharactersOf(word);
    const std::u32string points = CodePointsOf(word);
    ASSERT_EQ(views.size(), points.size()) << testing::PrintToString(word);
    for (std::size_t k = 0; k < views.size(); ++k) {
      const std::u16string_view v = views[k];
      const char32_t decoded =
          v.size() == 2 ? 0x10000 + ((char32_t{v[0]} - 0xD800) << 10) + (v[1] - 0xDC00) : v[0];
      EXPECT_EQ(decoded, points[k]) << k;
    }
  }
}

}  // namespace
}  // namespace mbgen
