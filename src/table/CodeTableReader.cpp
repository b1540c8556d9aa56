/*
 * Holds a code-table file as 16-bit units and decodes values from it on demand by byte offset. The
 * constructor fills the head once; the section, rule, slot and index lookups start from it and end
 * in bounds-checked reads. A bucket is found in two steps: the index cells give its byte range,
 * then entry records are walked through that range, each telling by its two lengths where the next
 * begins. Views handed out point into the units held here, so they last no longer than the reader.
 */
#include "table/CodeTableReader.h"

#include <limits>

#include "base/Error.h"
#include "base/SourceUnits.h"

namespace mbgen {
namespace L = layout;

// The reader finds by offset what the writer puts down in order; both go by these.
static_assert(L::DescriptorOffset(L::kSectionCount + 1) == L::kHeaderSize);
static_assert(L::kNameOffset == L::kHeaderSize);
static_assert(L::kRulesOffset == L::kHeaderSize + L::kDescriptionSize);
static_assert(L::kNameOffset + 2 * L::kNameUnits == L::kMaxCodesOffset);
static_assert(L::kKeysOffset + 2 * L::kMaxKeyCount == L::kLayoutFlagsOffset);
static_assert(L::kKeyMapOffset + L::kKeyMapSize == L::kIndexHeadSize);
static_assert(L::kRangeValues * 4 == L::kRangeSectionSize);
static_assert(L::kRuleWords * 4 == L::kRuleRecordSize);

namespace {

std::string At(std::uint64_t offset) {
  return "byte " + std::to_string(offset);
}

}  // namespace

CodeTableReader CodeTableReader::Load(const std::string& path) {
  SourceHead file = LoadSourceHead(path, std::numeric_limits<std::size_t>::max());
  return CodeTableReader(std::move(file.units), file.totalBytes);
}

CodeTableReader CodeTableReader::FromBytes(std::string_view bytes) {
  // The size keeps a trailing odd byte that the units drop: 101 bytes give 50 units and a byte
  // size of 101.
  return CodeTableReader(UnitsFromBytes(bytes.data(), bytes.size()), bytes.size());
}

CodeTableReader::CodeTableReader(SourceUnits units, std::uint64_t byteSize)
    : units_(std::move(units)), byteSize_(byteSize) {
  // Section 2 starts where section 1 ends, so one test covers the header and the description. A
  // shorter file is not an error here: the head stays empty and the lookups that need it throw.
  if (!holds(0, L::kRulesOffset)) return;
  CodeTableHead h;
  for (std::size_t v = 0; v < h.Signature.size(); ++v) h.Signature[v] = u32(4 * v);
  h.HasRules = u32(L::kHasRulesOffset);
  h.SectionCount = u32(L::kSectionCountOffset);
  h.EntryCount = u32(L::kEntryCountOffset);
  for (std::uint32_t k = 1; k <= L::kSectionCount; ++k) {
    const std::uint64_t at = L::DescriptorOffset(k);
    h.Sections[k] = {u32(at), u32(at + 4), u32(at + 8), u32(at + 12)};
  }
  // The head counts from 1 and the file from 0: ImeName[1] lies at kNameOffset, ImeName[2] two
  // bytes later. Keys below follows the same rule.
  for (std::size_t i = 1; i <= L::kNameUnits; ++i) h.ImeName[i] = u16(L::kNameOffset + 2 * (i - 1));
  h.MaxCodes = u16(L::kMaxCodesOffset);
  h.KeyCount = u16(L::kKeyCountOffset);
  for (std::size_t i = 1; i <= L::kMaxKeyCount; ++i) h.Keys[i] = u16(L::kKeysOffset + 2 * (i - 1));
  h.LayoutFlags = u16(L::kLayoutFlagsOffset);
  h.WildChar = u16(L::kWildCharOffset);
  h.RuleCount = u16(L::kRuleCountOffset);
  head_ = h;
}

bool CodeTableReader::holds(std::uint64_t offset, std::uint64_t size) const {
  // Whole units only: a trailing odd byte is not part of any value.
  const std::uint64_t usable = 2 * static_cast<std::uint64_t>(units_.size());
  // The size is compared with what is left after the offset, because offset + size could wrap
  // around. The test before it keeps the subtraction from going below zero. With 100 usable bytes,
  // 4 bytes at offset 98 fail, since 4 > 2.
  return offset % 2 == 0 && offset <= usable && size <= usable - offset;
}

std::uint8_t CodeTableReader::u8(std::uint64_t offset) const {
  // Bytes are cut out of little-endian units: offset 4 is the low half of the unit at 4, offset 5
  // its high half.
  const std::uint16_t unit = u16(offset - offset % 2);
  return static_cast<std::uint8_t>(offset % 2 == 0 ? unit & 0xFF : unit >> 8);
}

std::uint16_t CodeTableReader::u16(std::uint64_t offset) const {
  if (!holds(offset, 2)) throw Error(At(offset) + " lies outside the file");
  return units_[offset / 2];
}

std::uint32_t CodeTableReader::u32(std::uint64_t offset) const {
  if (!holds(offset, 4)) throw Error(At(offset) + " lies outside the file");
  // The low unit comes first: 0x5678 then 0x1234 give 0x12345678. The cast makes the shift
  // unsigned, as a unit of 0x8000 or more would overflow a signed int.
  return units_[offset / 2] | (static_cast<std::uint32_t>(units_[offset / 2 + 1]) << 16);
}

std::u16string_view CodeTableReader::units(std::uint64_t offset, std::uint64_t count) const {
  // The count is tested first so that 2 * count cannot wrap: a count of 2^63 would double to 0 and
  // pass holds().
  if (count > units_.size() || !holds(offset, 2 * count)) {
    throw Error("the units from " + At(offset) + " on run past the end of the file");
  }
  return {units_.data() + offset / 2, static_cast<std::size_t>(count)};
}

std::uint64_t CodeTableReader::sectionOffset(std::uint32_t section) const {
  if (!head_ || section < 1 || section > L::kSectionCount) throw Error("no such section");
  // The offset is returned as the file states it; whether it lies inside the file is found out by
  // the read that uses it.
  return head_->Sections[section].Offset;
}

RuleRecord CodeTableReader::ruleRecord(std::uint32_t rule) const {
  if (!head_ || rule < 1 || rule > head_->RuleCount) throw Error("no such rule");
  // Rule 1 lies at the start of the section. The 1ull makes the product 64-bit.
  return ruleRecordAt(sectionOffset(L::kRuleSection) + L::kRuleRecordSize * (rule - 1ull));
}

RuleRecord CodeTableReader::ruleRecordAt(std::uint64_t offset) const {
  RuleRecord record{};
  for (std::size_t w = 0; w < record.size(); ++w) record[w] = u32(offset + 4 * w);
  return record;
}

std::u16string_view CodeTableReader::formationRecord(std::uint32_t slot) const {
  if (!head_ || slot < 1 || slot > L::kSlotCount) throw Error("no such slot");
  const std::uint32_t section =
      head_->smallLayout() ? L::kSmallFormationSection : L::kLargeFormationSection;
  return units(sectionOffset(section) + L::FormationRecordOffset(head_->MaxCodes, slot),
               head_->MaxCodes);
}

std::uint32_t CodeTableReader::maxRowSize() const {
  return u32(sectionOffset(L::kIndexSection));
}

std::array<std::uint8_t, L::kKeyMapSize> CodeTableReader::keyMap() const {
  return keyMapAt(sectionOffset(L::kIndexSection));
}

std::array<std::uint8_t, L::kKeyMapSize> CodeTableReader::keyMapAt(
    std::uint64_t indexOffset) const {
  std::array<std::uint8_t, L::kKeyMapSize> map{};
  const std::uint64_t base = indexOffset + L::kKeyMapOffset;
  for (std::size_t c = 0; c < map.size(); ++c) map[c] = u8(base + c);
  return map;
}

std::uint32_t CodeTableReader::rowOffset(std::uint32_t i, std::uint32_t j) const {
  const std::uint32_t K = keyCount();
  // Without a head K is 0, so this test also refuses every cell of a file that has none. Column 0
  // is a valid cell.
  if (i < 1 || i > K || j > K) throw Error("no such index cell");
  return u32(sectionOffset(L::kIndexSection) + L::RowOffsetCell(K, i, j));
}

std::uint32_t CodeTableReader::bucketCount(std::uint32_t i, std::uint32_t j) const {
  const std::uint32_t K = keyCount();
  if (i < 1 || i > K || j > K) throw Error("no such index cell");
  return u32(sectionOffset(L::kIndexSection) + L::BucketCountCell(K, i, j));
}

CodeTableReader::Range CodeTableReader::bucketRange(std::uint32_t i, std::uint32_t j) const {
  const std::uint32_t K = keyCount();
  // This call throws when there is no head, so it must come before head_ is dereferenced below.
  // Bad values of i and j are refused by the rowOffset calls.
  const std::uint64_t entries = sectionOffset(L::kEntrySection);
  const std::uint64_t sectionSize =
      head_->EntryCount == 0 ? 0 : head_->Sections[L::kEntrySection].Size;
  // Cell (i, 0) holds the start of row i within the section; the cells after it hold bucket starts
  // within the row. With K = 2, a section of 100 bytes, row 2 at 40 and its cells 10 and 30, the
  // buckets of row 2 are 40..50, 50..70 and 70..100.
  const std::uint64_t rowBegin = rowOffset(i, 0);
  const std::uint64_t rowEnd = i < K ? rowOffset(i + 1, 0) : sectionSize;
  // The order must hold before rowEnd - rowBegin is taken below, or the unsigned difference would
  // wrap.
  if (rowBegin > rowEnd || rowEnd > sectionSize) {
    throw Error("the index places row " + std::to_string(i) + " outside the entry section");
  }
  const std::uint64_t begin = j == 0 ? 0 : rowOffset(i, j);
  const std::uint64_t end = j < K ? rowOffset(i, j + 1) : rowEnd - rowBegin;
  if (begin > end || end > rowEnd - rowBegin) {
    throw Error("the index places bucket (" + std::to_string(i) + ", " + std::to_string(j) +
                ") outside its row");
  }
  return {entries + rowBegin + begin, entries + rowBegin + end};
}

std::optional<CodeTableEntry> CodeTableReader::entryAt(std::uint64_t offset,
                                                       std::uint64_t limit) const {
  // The limit may come from a descriptor that claims more than the file holds, and the units below
  // are indexed directly, so it is capped at the loaded data.
  const std::uint64_t end = std::min<std::uint64_t>(limit, 2 * units_.size());
  auto fits = [&](std::uint64_t at, std::uint64_t size) {
    return at % 2 == 0 && at <= end && size <= end - at;
  };
  if (!fits(offset, 2)) return std::nullopt;
  CodeTableEntry entry;
  entry.offset = offset;
  const std::uint64_t codeLength = units_[offset / 2];
  // The extra 2 bytes are the word length, which follows the code. For a record at 100 with a code
  // of 4 units and a word of 1, the word length is at 110, the word at 112 and the end at 114.
  if (!fits(offset + 2, 2 * codeLength + 2)) return std::nullopt;
  entry.code = {units_.data() + offset / 2 + 1, codeLength};
  const std::uint64_t wordAt = offset + 2 + 2 * codeLength;
  const std::uint64_t wordLength = units_[wordAt / 2];
  if (!fits(wordAt + 2, 2 * wordLength)) return std::nullopt;
  entry.word = {units_.data() + wordAt / 2 + 1, wordLength};
  return entry;
}

std::vector<CodeTableEntry> CodeTableReader::bucket(std::uint32_t i, std::uint32_t j) const {
  const Range range = bucketRange(i, j);
  std::vector<CodeTableEntry> records;
  for (std::uint64_t at = range.begin; at < range.end;) {
    const std::optional<CodeTableEntry> entry = entryAt(at, range.end);
    if (!entry) throw Error("the entry record at " + At(at) + " runs past the end of its bucket");
    records.push_back(*entry);
    // A record takes at least its two length units, 4 bytes, so the walk moves on even when code
    // and word are both empty. It ends exactly at range.end, because entryAt refuses a record that
    // crosses it.
    at += entry->size();
  }
  return records;
}

void CodeTableReader::forEachEntry(const std::function<bool(const CodeTableEntry&)>& visit) const {
  if (!head_ || head_->EntryCount == 0) return;
  const std::uint64_t begin = sectionOffset(L::kEntrySection);
  const std::uint64_t end = begin + head_->Sections[L::kEntrySection].Size;
  for (std::uint64_t at = begin; at < end;) {
    const std::optional<CodeTableEntry> entry = entryAt(at, end);
    if (!entry) throw Error("the entry record at " + At(at) + " runs past the end of the file");
    // Stopping here leaves the later records unchecked; likewise, records before a broken one have
    // already been visited when the Error is thrown.
    if (!visit(*entry)) return;
    at += entry->size();
  }
}

}  // namespace mbgen
