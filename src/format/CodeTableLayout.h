#pragma once

#include <array>
#include <cstdint>

#include "format/Limits.h"

// The layout of a code-table file: every number a reader or writer of the file needs.
// All values are little-endian; the file is a run of 16-bit units.
namespace mbgen::layout {

inline constexpr std::array<std::uint32_t, 4> kSignature{0x00350039, 0x0030002E, 1, 2};
inline constexpr std::uint32_t kSectionCount = 7;

inline constexpr std::uint32_t kHeaderSize = 140;        // signature .. seven descriptors
inline constexpr std::uint32_t kDescriptorsOffset = 28;  // after signature, HasRules,
                                                         // SectionCount, EntryCount
inline constexpr std::uint32_t kEntryCountOffset = 24;
inline constexpr std::uint32_t kDescriptionSize = 362;
inline constexpr std::uint32_t kRuleRecordSize = 100;    // 25 u32 words
inline constexpr std::uint32_t kRuleWords = 25;          // u32 words of a rule record
inline constexpr std::uint32_t kRangeSectionSize = 104;  // 26 u32
inline constexpr std::uint32_t kRangeValues = 26;        // u32 values of section 3
inline constexpr std::uint32_t kSlotCount = 28528;
inline constexpr std::uint32_t kFormationBytesPerCode = 2 * kSlotCount;  // 57056 per unit of M
inline constexpr std::uint32_t kIndexHeadSize = 132;         // MaxRowSize + 128-byte KeyMap
inline constexpr std::uint32_t kKeyMapSize = 128;            // one byte per unit 0..127
inline constexpr std::uint32_t kEmptyEntrySectionSize = 16;  // declared when there is no entry

inline constexpr std::uint16_t kLayoutSmall = 0x0201;
inline constexpr std::uint16_t kLayoutLarge = 0x0301;

// Offsets inside section 1, from the start of the file.
inline constexpr std::uint32_t kNameOffset = 140;
inline constexpr std::uint32_t kMaxCodesOffset = 396;
inline constexpr std::uint32_t kKeyCountOffset = 398;
inline constexpr std::uint32_t kKeysOffset = 400;
inline constexpr std::uint32_t kLayoutFlagsOffset = 496;
inline constexpr std::uint32_t kWildCharOffset = 498;
inline constexpr std::uint32_t kRuleCountOffset = 500;
inline constexpr std::uint32_t kRulesOffset = 502;

// Section numbers.
enum Section : std::uint32_t {
  kDescriptionSection = 1,
  kRuleSection = 2,
  kCharRangeSection = 3,
  kLargeFormationSection = 4,
  kSmallFormationSection = 5,
  kIndexSection = 6,
  kEntrySection = 7,
};

// Kept name: where one section of the file lies, as the header lists it.
struct SectionDescriptor {
  std::uint32_t Id = 0;
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
  std::uint32_t Sum = 0;  // Id + Offset + Size

  friend bool operator==(const SectionDescriptor&, const SectionDescriptor&) = default;
};

// One range of characters that have a formation-code slot.
struct CharRange {
  std::uint32_t SlotBase;  // slots before the range
  std::uint32_t FirstChar;
  std::uint32_t LastChar;
};

inline constexpr std::array<CharRange, 8> kCharRanges{{
    {0, 0x3000, 0x303F},
    {64, 0x3190, 0x319F},
    {80, 0x3200, 0x32FF},
    {336, 0x3300, 0x33FF},
    {592, 0x4E00, 0x9FFF},
    {21584, 0xE000, 0xF8FF},
    {27984, 0xF900, 0xFAFF},
    {28496, 0xFE30, 0xFE4F},
}};

// Kept name: section 3 as it stands in every file: SlotCount, RangeCount, then the eight
// ranges.
inline constexpr std::array<std::uint32_t, kRangeValues> CharRangeTable = [] {
  std::array<std::uint32_t, kRangeValues> table{};
  table[0] = kSlotCount;
  table[1] = static_cast<std::uint32_t>(kCharRanges.size());
  for (std::size_t r = 0; r < kCharRanges.size(); ++r) {
    table[2 + 3 * r] = kCharRanges[r].SlotBase;
    table[3 + 3 * r] = kCharRanges[r].FirstChar;
    table[4 + 3 * r] = kCharRanges[r].LastChar;
  }
  return table;
}();

// Kept name: the formation-code slot (1..28528) of a unit, or 0 when it lies outside the
// ranges.
constexpr std::uint32_t CharSlot(char16_t unit) {
  for (const CharRange& range : kCharRanges) {
    if (unit >= range.FirstChar && unit <= range.LastChar) {
      return range.SlotBase + (unit - range.FirstChar) + 1;
    }
  }
  return 0;
}

// Fixed sizes and offsets that follow from R, M and K (and the small/large choice).
constexpr std::uint32_t RuleSectionSize(std::uint32_t ruleCount) {
  return kRuleRecordSize * ruleCount;
}
constexpr std::uint32_t FormationSectionSize(std::uint32_t maxCodes) {
  return kFormationBytesPerCode * maxCodes;
}
constexpr std::uint32_t IndexTableSize(std::uint32_t keyCount) {  // one of the two tables
  return 4 * keyCount * (keyCount + 1);
}
constexpr std::uint32_t IndexSectionSize(std::uint32_t keyCount) {
  return kIndexHeadSize + 2 * IndexTableSize(keyCount);
}

// The largest entry section a file can declare: Sum of descriptor 7 must fit 32 bits.
constexpr std::uint64_t MaxEntrySectionSize(std::uint32_t entriesOffset) {
  return 0xFFFFFFFFull - kEntrySection - entriesOffset;
}

// Where a reader finds the fields that the writer puts down in order.
inline constexpr std::uint32_t kHasRulesOffset = 16;
inline constexpr std::uint32_t kSectionCountOffset = 20;
inline constexpr std::uint32_t kDescriptorSize = 16;  // Id, Offset, Size, Sum
inline constexpr std::uint32_t kKeyMapOffset = 4;     // in the index, after MaxRowSize

// The byte offset of descriptor k (1..7) in the header.
constexpr std::uint32_t DescriptorOffset(std::uint32_t k) {
  return kDescriptorsOffset + kDescriptorSize * (k - 1);
}
// The byte offset of RowOffsets[i][j] (i = 1..K, j = 0..K) from the start of the index;
// BucketCounts[i][j] stands IndexTableSize(K) bytes further on.
constexpr std::uint32_t RowOffsetCell(std::uint32_t keyCount, std::uint32_t i, std::uint32_t j) {
  return kIndexHeadSize + 4 * ((keyCount + 1) * (i - 1) + j);
}
constexpr std::uint32_t BucketCountCell(std::uint32_t keyCount, std::uint32_t i, std::uint32_t j) {
  return RowOffsetCell(keyCount, i, j) + IndexTableSize(keyCount);
}
// The byte offset of the formation-code record of slot s (1..28528) in its section.
constexpr std::uint32_t FormationRecordOffset(std::uint32_t maxCodes, std::uint32_t slot) {
  return 2 * maxCodes * (slot - 1);
}

// The seven descriptors (entries 1..7) of a file with R rules, maximum code length M and
// K keys in the small or the large layout, whose entry section declares entrySize bytes.
// Sections follow one another from the end of the header. Arithmetic in 64 bits: the
// caller checks that the values fit the file's 32.
struct SectionPlan {
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
};
constexpr std::array<SectionPlan, 8> PlanSections(std::uint32_t ruleCount, std::uint32_t maxCodes,
                                                  std::uint32_t keyCount, bool small,
                                                  std::uint64_t entrySize) {
  const std::uint64_t formation = FormationSectionSize(maxCodes);
  const std::uint64_t sizes[8] = {0,
                                  kDescriptionSize,
                                  RuleSectionSize(ruleCount),
                                  kRangeSectionSize,
                                  small ? 0 : formation,
                                  small ? formation : 0,
                                  IndexSectionSize(keyCount),
                                  entrySize};
  std::array<SectionPlan, 8> plan{};
  std::uint64_t offset = kHeaderSize;
  for (std::size_t k = 1; k <= kSectionCount; ++k) {
    plan[k] = {offset, sizes[k]};
    offset += sizes[k];
  }
  return plan;
}

}  // namespace mbgen::layout
