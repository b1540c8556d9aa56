#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "compiler/UnitBuffer.h"
#include "format/CodeTableHead.h"
#include "format/CodeTableLayout.h"

namespace mbgen {

// What an unsorted source needs beyond its buckets: the bucket (row * (K + 1) + column)
// of every accepted entry in source order, two bytes an entry. The writer orders each
// bucket by code and entry number; the numbers are told from this when they matter.
struct PendingEntries {
  std::vector<std::uint16_t> bucketOfEntry;
};

// Kept name: the in-memory image of one code-table file: the header and the fixed fields of the
// description (CodeTableHead, shared with the reader), then the rest. Tables keep a row 0
// (and column 0, position 0) that never reaches the file, so indexes read as in the
// file's layout.
class Tmbstruct : public CodeTableHead {
 public:
  // A rule record and the range table as 16-bit units, low half first.
  static constexpr std::size_t kRuleRowUnits = std::size_t{2} * layout::kRuleWords;  // 50
  static constexpr std::size_t kRangeUnits = std::size_t{2} * layout::kRangeValues;  // 52

  std::vector<std::array<std::uint16_t, kRuleRowUnits + 1>> RuleRows;  // rows 0..R, columns 0..50
  std::array<std::uint16_t, kRangeUnits + 1> RangeTable{};             // 1..52

  std::vector<char16_t> FormationCodes;  // slots 0..28528 by positions 0..M
  // Where the lines of single characters that have a slot begin in the source (a unit
  // offset), in file order, for telling which stored formation codes are none of their
  // character's codes: the lines are read again from the source once the scan has ended.
  // A run of lines that write the same (same slot, code and text) is kept once, its start
  // marked with kRepeatedLines and followed by the number of lines (SingleLineLog). Never
  // written to the file.
  std::vector<std::uint32_t> SingleCharacterLines;
  std::uint32_t MaxRowSize = 0;
  std::array<std::uint8_t, layout::kKeyMapSize> KeyMap{};
  std::vector<std::uint32_t> RowOffsets;      // kept name; rows 0..K by columns 0..K+1
  std::vector<std::uint32_t> BucketCounts;    // rows 0..K by columns 0..K
  std::shared_ptr<void> BucketRoom;           // one block that buckets may share out
  std::vector<UnitBuffer> BucketData;         // rows 0..K by columns 0..K
  std::optional<PendingEntries> PendingList;  // present exactly when not sorted

  char16_t& FormationCode(std::size_t slot, std::size_t position) {
    return FormationCodes[slot * (MaxCodes + 1u) + position];
  }
  char16_t FormationCode(std::size_t slot, std::size_t position) const {
    return FormationCodes[slot * (MaxCodes + 1u) + position];
  }
  std::uint32_t& RowOffset(std::size_t row, std::size_t column) {
    return RowOffsets[row * (KeyCount + 2u) + column];
  }
  std::uint32_t RowOffset(std::size_t row, std::size_t column) const {
    return RowOffsets[row * (KeyCount + 2u) + column];
  }
  std::uint32_t& BucketCount(std::size_t row, std::size_t column) {
    return BucketCounts[row * (KeyCount + 1u) + column];
  }
  std::uint32_t BucketCount(std::size_t row, std::size_t column) const {
    return BucketCounts[row * (KeyCount + 1u) + column];
  }
  UnitBuffer& Bucket(std::size_t row, std::size_t column) {
    return BucketData[row * (KeyCount + 1u) + column];
  }
  const UnitBuffer& Bucket(std::size_t row, std::size_t column) const {
    return BucketData[row * (KeyCount + 1u) + column];
  }
  std::size_t BucketIndex(std::size_t row, std::size_t column) const {
    return row * (KeyCount + 1u) + column;
  }
};

}  // namespace mbgen
