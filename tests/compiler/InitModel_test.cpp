/*
 * Checks how InitModel turns the settings of a source, its name and its wildcard into the empty
 * table that a compile then fills. Each test builds settings with one helper, runs InitModel on a
 * fresh model and reads the fields back. The expected offsets follow from the sizes before them,
 * so a change in one section's size moves all later ones. The arrays of the model are read from
 * index 1.
 */
#include "compiler/InitModel.h"

#include <gtest/gtest.h>

#include "base/Error.h"

namespace mbgen {
namespace {

using layout::SectionDescriptor;

TSourceSettings Settings(int keys, int maxCodes, int rules, bool small) {
  TSourceSettings s;
  s.KeyCount = static_cast<std::uint8_t>(keys);
  s.MaxCodes = static_cast<std::uint8_t>(maxCodes);
  s.RuleCount = static_cast<std::uint8_t>(rules);
  s.SmallSource = small;
  // Only the letters a to z are filled in, so a count above 26 serves just to test the limit on
  // keys. KeyChars and KeyIndexMap are kept as inverses, both with numbers from 1.
  for (int r = 1; r <= keys && r <= 26; ++r) {
    s.KeyChars[r] = static_cast<char16_t>(u'a' + r - 1);
    s.KeyIndexMap['a' + r - 1] = static_cast<std::uint8_t>(r);
  }
  return s;
}

std::vector<SectionDescriptor> Descriptors(const Tmbstruct& m) {
  return {m.Sections.begin() + 1, m.Sections.end()};
}

TEST(InitModel, LaysOutTheSectionsOfALargeSource) {
  Tmbstruct m;
  // The four numbers are section, offset, size and the sum of those three: 140 + 362 + 1 = 503.
  // Each section begins where the one before ends. Three rules take 100 bytes each, and section 4
  // holds 28528 slots of 4 codes at 2 bytes, which is 228224.
  InitModel(m, Settings(26, 4, 3, false), u"名", u"z", true);
  EXPECT_EQ(Descriptors(m), (std::vector<SectionDescriptor>{{1, 140, 362, 503},
                                                            {2, 502, 300, 804},
                                                            {3, 802, 104, 909},
                                                            {4, 906, 228224, 229134},
                                                            {5, 229130, 0, 229135},
                                                            {6, 229130, 5748, 234884},
                                                            {7, 234878, 16, 234901}}));
  EXPECT_EQ(m.Signature, (std::array<std::uint32_t, 4>{0x00350039, 0x0030002E, 1, 2}));
  EXPECT_EQ(m.HasRules, 1u);
  EXPECT_EQ(m.SectionCount, 7u);
  EXPECT_EQ(m.LayoutFlags, 0x0301);
  EXPECT_EQ(m.WildChar, 0x007A);
  EXPECT_EQ(m.Keys[1], 0x61);
  EXPECT_EQ(m.Keys[26], 0x7A);
  EXPECT_EQ(m.Keys[27], 0);
  EXPECT_FALSE(m.PendingList.has_value());
}

TEST(InitModel, ASmallSourceUsesSectionFive) {
  Tmbstruct m;
  InitModel(m, Settings(26, 4, 3, true), u"名", u"z", false);
  // The same 228224 bytes move from section 4 to section 5. Both begin at 906, so section 6 keeps
  // the offset it has in a large source.
  EXPECT_EQ(m.Sections[4], (SectionDescriptor{4, 906, 0, 910}));
  EXPECT_EQ(m.Sections[5], (SectionDescriptor{5, 906, 228224, 229135}));
  EXPECT_EQ(m.Sections[6], (SectionDescriptor{6, 229130, 5748, 234884}));
  EXPECT_EQ(m.LayoutFlags, 0x0201);
  ASSERT_TRUE(m.PendingList.has_value());
}

TEST(InitModel, EmptyCountsGiveEmptySections) {
  Tmbstruct m;
  InitModel(m, Settings(0, 0, 0, false), u"", u"z", true);
  EXPECT_EQ(m.HasRules, 0u);
  EXPECT_EQ(m.Sections[2].Size, 0u);
  // Section 3 keeps its 104 bytes even without keys, so the next ones begin at 502 + 104 = 606,
  // and section 6 still takes 132 bytes. The single rule row is the unused row 0.
  EXPECT_EQ(m.Sections[3].Offset, 502u);
  EXPECT_EQ(m.Sections[4].Offset, 606u);
  EXPECT_EQ(m.Sections[5].Offset, 606u);
  EXPECT_EQ(m.Sections[6].Offset, 606u);
  EXPECT_EQ(m.Sections[6].Size, 132u);
  EXPECT_EQ(m.RuleRows.size(), 1u);
}

TEST(InitModel, CopiesRuleRecordsAsHalves) {
  TSourceSettings s = Settings(3, 2, 1, true);
  // Each 32-bit value becomes two 16-bit halves, the low one first. Value i goes to places 2i + 1
  // and 2i + 2, so value 24 fills 49 and 50.
  s.RuleTable[0][0] = 0x00040200;
  s.RuleTable[0][24] = 0xDEADBEEF;
  Tmbstruct m;
  InitModel(m, s, u"n", u"z", true);
  EXPECT_EQ(m.RuleRows[1][1], 0x0200);
  EXPECT_EQ(m.RuleRows[1][2], 0x0004);
  EXPECT_EQ(m.RuleRows[1][49], 0xBEEF);
  EXPECT_EQ(m.RuleRows[1][50], 0xDEAD);
}

TEST(InitModel, KeepsTheNameInFull) {
  Tmbstruct m;
  const std::u16string full(128, u'名');
  InitModel(m, Settings(3, 2, 0, true), full, u"z", true);
  EXPECT_EQ(m.ImeName[1], u'名');
  EXPECT_EQ(m.ImeName[128], u'名');
  // The same model is used again: a shorter name must clear what the 128 units before it left
  // behind.
  InitModel(m, Settings(3, 2, 0, true), u"ab", u"z", true);
  EXPECT_EQ(m.ImeName[2], u'b');
  EXPECT_EQ(m.ImeName[3], 0);
}

TEST(InitModel, RefusesWhatDoesNotFitTheFile) {
  Tmbstruct m;
  // Each call breaks one limit and keeps the others, so each throw has a single cause. The 129
  // units are one more than the longest name accepted above.
  EXPECT_THROW(InitModel(m, Settings(3, 2, 0, true), std::u16string(129, u'n'), u"z", true), Error);
  EXPECT_THROW(InitModel(m, Settings(3, 2, 0, true), u"n", u"", true), Error);
  EXPECT_THROW(InitModel(m, Settings(49, 2, 0, true), u"n", u"z", true), Error);
  EXPECT_THROW(InitModel(m, Settings(3, 2, 7, true), u"n", u"z", true), Error);
}

TEST(InitModel, TheRangeTableIsTheFixedOne) {
  Tmbstruct m;
  InitModel(m, Settings(3, 2, 0, true), u"n", u"z", true);
  EXPECT_EQ(m.RangeTable[1], 28528);
  EXPECT_EQ(m.RangeTable[3], 8);
  // Value n has its low half at 2n - 1, so value 16 is at 31. Range 5 starts at 一, U+4E00, whose
  // slot 593 means that 592 slots come before it. Slot 28528 is the last, and 0 means that a
  // character has none.
  EXPECT_EQ(m.RangeTable[2 * 16 - 1], 0x4E00);  // FirstChar of range 5 is value 16
  EXPECT_EQ(layout::CharSlot(u'一'), 593u);
  EXPECT_EQ(layout::CharSlot(u'\xFE4F'), 28528u);
  EXPECT_EQ(layout::CharSlot(u'a'), 0u);
}

}  // namespace
}  // namespace mbgen
