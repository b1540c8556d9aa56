#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/SourceUnits.h"
#include "format/CodeTableHead.h"
#include "format/CodeTableLayout.h"
#include "format/RuleRecord.h"

namespace mbgen {

// One entry record of the entry section. The views point into the reader's copy of the
// file.
struct CodeTableEntry {
  std::uint64_t offset = 0;  // byte offset of the record in the file
  std::u16string_view code;
  std::u16string_view word;
  std::uint64_t size() const { return 4 + 2 * (code.size() + word.size()); }
};

// A code-table file read whole. Every value comes from the place the layout gives it;
// nothing read from the file is trusted: a read that does not lie wholly inside the file
// throws Error, and holds() tells beforehand whether it would. Records, buckets and
// rows are found through the header and the index as an input-method engine finds them.
class CodeTableReader {
 public:
  // Throws Error when the file cannot be read.
  static CodeTableReader Load(const std::string& path);
  static CodeTableReader FromBytes(std::string_view bytes);

  std::uint64_t byteSize() const { return byteSize_; }
  // Whether `size` bytes from the even offset `offset` lie inside the file.
  bool holds(std::uint64_t offset, std::uint64_t size) const;
  std::uint8_t u8(std::uint64_t offset) const;
  std::uint16_t u16(std::uint64_t offset) const;
  std::uint32_t u32(std::uint64_t offset) const;
  std::u16string_view units(std::uint64_t offset, std::uint64_t count) const;

  // The header and section 1; none when the file is shorter than both.
  const std::optional<CodeTableHead>& head() const { return head_; }

  // Below, the places are those that the descriptors of the file give; the caller has
  // the head (and a file that verifies, for results that mean anything).
  std::uint64_t sectionOffset(std::uint32_t section) const;
  std::uint32_t keyCount() const { return head_ ? head_->KeyCount : 0; }

  RuleRecord ruleRecord(std::uint32_t rule) const;  // 1..RuleCount
  // The rule record that begins at `offset`, wherever the descriptors place section 2
  // (the verifier reads where the layout places it).
  RuleRecord ruleRecordAt(std::uint64_t offset) const;
  // The M units of the formation-code record of a slot (1..28528), in the section that
  // the layout flags name.
  std::u16string_view formationRecord(std::uint32_t slot) const;

  std::uint32_t maxRowSize() const;
  std::array<std::uint8_t, layout::kKeyMapSize> keyMap() const;
  // The key map of an index that begins at `indexOffset`.
  std::array<std::uint8_t, layout::kKeyMapSize> keyMapAt(std::uint64_t indexOffset) const;
  std::uint32_t rowOffset(std::uint32_t i, std::uint32_t j) const;    // i = 1..K, j = 0..K
  std::uint32_t bucketCount(std::uint32_t i, std::uint32_t j) const;  // i = 1..K, j = 0..K

  // The bytes [begin, end) of bucket (i, j), j = 0..K, as the index places it. Throws
  // Error when the index places it outside the entry section or out of order.
  struct Range {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  };
  Range bucketRange(std::uint32_t i, std::uint32_t j) const;

  // The entry record at `offset` when it ends no later than `limit` (and inside the
  // file); none otherwise.
  std::optional<CodeTableEntry> entryAt(std::uint64_t offset, std::uint64_t limit) const;
  // Every record of bucket (i, j), in file order. Throws Error when they do not fill it.
  std::vector<CodeTableEntry> bucket(std::uint32_t i, std::uint32_t j) const;
  // Every record of the entry section, in file order; `visit` returns false to stop.
  // Throws Error when a record runs past the end of the section.
  void forEachEntry(const std::function<bool(const CodeTableEntry&)>& visit) const;

 private:
  CodeTableReader(SourceUnits units, std::uint64_t byteSize);

  SourceUnits units_;
  std::uint64_t byteSize_ = 0;
  std::optional<CodeTableHead> head_;
};

}  // namespace mbgen
