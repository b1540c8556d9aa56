#include "analysis/CodePositions.h"

#include "base/Utf16.h"

namespace mbgen {

std::uint64_t CodeNumbers::KeyOf(std::u16string_view code, bool& packed) {
  packed = code.size() <= 8;
  std::uint64_t key = 0;
  for (std::size_t k = 0; packed && k < code.size(); ++k) {
    packed = code[k] != 0 && code[k] < 0x80;
    key = key << 8 | code[k];
  }
  if (packed) return key;
  // FNV-1a over the units, marked as a hash by the top bit, which no packed key sets.
  std::uint64_t h = 14695981039346656037ull;
  for (const char16_t u : code) h = (h ^ u) * 1099511628211ull;
  return h | 1ull << 63;
}

std::size_t CodeNumbers::SlotOf(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

CodeNumbers::CodeNumbers(std::size_t expected) {
  std::size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;
  slots_.resize(capacity);
  codes_.reserve(expected);
}

void CodeNumbers::grow() {
  std::vector<Slot> slots(slots_.size() * 2);
  const std::size_t mask = slots.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.number == 0) continue;
    std::size_t at = SlotOf(slot.key, mask);
    while (slots[at].number != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  slots_.swap(slots);
}

std::uint32_t CodeNumbers::add(std::u16string_view code, bool& added) {
  if ((codes_.size() + 1) * 2 > slots_.size()) grow();
  bool packed = false;
  const std::uint64_t key = KeyOf(code, packed);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.number == 0) {
      codes_.push_back(code);
      slot = {key, static_cast<std::uint32_t>(codes_.size())};
      added = true;
      return slot.number - 1;
    }
    if (slot.key == key && (packed || codes_[slot.number - 1] == code)) {
      added = false;
      return slot.number - 1;
    }
  }
}

std::uint32_t CodeNumbers::find(std::u16string_view code) const {
  bool packed = false;
  const std::uint64_t key = KeyOf(code, packed);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.number == 0) return kNone;
    if (slot.key == key && (packed || codes_[slot.number - 1] == code)) return slot.number - 1;
  }
}

CodePositions ComputeCodePositions(const AnalysedTable& table) {
  const std::vector<ContentEntry>& entries = table.content.entries;
  CodePositions result;
  result.codeIds = CodeNumbers(entries.size() / 2);
  result.codeOf.resize(entries.size());
  result.position.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bool added = false;
    const std::uint32_t number = result.codeIds.add(entries[i].code, added);
    if (added) result.entriesAt.push_back(0);
    result.codeOf[i] = number;
    result.position[i] = ++result.entriesAt[number];
  }
  return result;
}

std::u32string CodePointsOf(std::u16string_view word) {
  std::u32string characters;
  for (std::size_t i = 0; i < word.size();) {
    const Utf16Character c = DecodeUtf16(word, i);
    characters += c.value;
    i += c.length;
  }
  return characters;
}

char32_t SingleCharacter(std::u16string_view word) {
  if (word.empty()) return 0;
  const Utf16Character c = DecodeUtf16(word, 0);
  return c.length == word.size() ? c.value : 0;
}

}  // namespace mbgen
