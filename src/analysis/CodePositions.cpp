#include "analysis/CodePositions.h"

#include "base/SeededHash.h"

namespace mbgen {

CodeNumbers::Slot CodeNumbers::KeyOf(std::u16string_view code, bool& packed) {
  packed = code.size() <= 8;
  std::uint64_t key = 0;
  for (std::size_t k = 0; packed && k < code.size(); ++k) {
    packed = code[k] != 0 && code[k] < 0x80;
    key = key << 8 | code[k];
  }
  if (!packed) {
    // Seeded, over the units' bytes, marked as a hash by the top bit, which no packed key
    // sets.
    const std::string_view bytes(reinterpret_cast<const char*>(code.data()),
                                 code.size() * sizeof(char16_t));
    key = FinishHash(MixText((HashSeed() ^ bytes.size()) * kHashMix, bytes)) | 1ull << 63;
  }
  return {key, static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32)};
}

CodeNumbers::CodeNumbers(std::size_t expected) : numbers_(expected) {
  codes_.reserve(expected);
}

std::uint32_t CodeNumbers::add(std::u16string_view code, bool& added) {
  bool packed = false;
  const Slot key = KeyOf(code, packed);
  const std::uint32_t number = numbers_.numberOf(
      key,
      [&](const Slot& slot) {
        return slot.key == key.key && (packed || codes_[slot.number] == code);
      },
      added);
  if (added) codes_.push_back(code);
  return number;
}

std::uint32_t CodeNumbers::find(std::u16string_view code) const {
  bool packed = false;
  const Slot key = KeyOf(code, packed);
  return numbers_.find(key, [&](const Slot& slot) {
    return slot.key == key.key && (packed || codes_[slot.number] == code);
  });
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

namespace {

bool IsHigh(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::u32string CharactersOf(std::u16string_view word) {
  std::u32string characters;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (IsHigh(word[i]) && i + 1 < word.size() && IsLow(word[i + 1])) {
      characters +=
          static_cast<char32_t>(0x10000 + ((word[i] - 0xD800) << 10) + (word[i + 1] - 0xDC00));
      ++i;
    } else {
      characters += word[i];
    }
  }
  return characters;
}

char32_t SingleCharacter(std::u16string_view word) {
  if (word.size() == 1) return word[0];
  if (word.size() == 2 && IsHigh(word[0]) && IsLow(word[1])) {
    return static_cast<char32_t>(0x10000 + ((word[0] - 0xD800) << 10) + (word[1] - 0xDC00));
  }
  return 0;
}

}  // namespace mbgen
