#include "analysis/CodePositions.h"

namespace mbgen {

CodePositions ComputeCodePositions(const AnalysedTable& table) {
  const std::vector<ContentEntry>& entries = table.content.entries;
  CodePositions result;
  result.codeIds.reserve(entries.size());
  result.codeOf.resize(entries.size());
  result.position.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto [at, added] = result.codeIds.try_emplace(
        std::u16string_view(entries[i].code), static_cast<std::uint32_t>(result.entriesAt.size()));
    if (added) result.entriesAt.push_back(0);
    result.codeOf[i] = at->second;
    result.position[i] = ++result.entriesAt[at->second];
  }
  return result;
}

namespace {

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::u32string CharactersOf(std::u16string_view word) {
  std::u32string characters;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (IsHigh(word[i]) && i + 1 < word.size() && IsLow(word[i + 1])) {
      characters += static_cast<char32_t>(0x10000 + ((word[i] - 0xD800) << 10) + (word[i + 1] - 0xDC00));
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
