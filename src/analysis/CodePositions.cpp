/*
 * Gives distinct codes consecutive numbers through a table of integer keys, and reads UTF-16 words
 * as code points. codes_ keeps views, not copies, so the text given to add must outlive the
 * CodeNumbers.
 */
#include "analysis/CodePositions.h"

#include "base/SeededHash.h"
#include "base/Utf16.h"

namespace mbgen {

CodeNumbers::Key CodeNumbers::KeyOfCode(std::u16string_view code) {
  bool packed = code.size() <= 8;
  std::uint64_t key = 0;
  for (std::size_t k = 0; packed && k < code.size(); ++k) {
    packed = code[k] != 0 && code[k] < 0x80;
    // Units shift in from the low end: "ab" becomes 0x6162. With units below 0x80, even eight
    // leave the top bit clear.
    key = key << 8 | code[k];
  }
  if (!packed) {
    // Seeded, over the units' bytes, marked as a hash by the top bit, which no packed key
    // sets.
    const std::string_view bytes(reinterpret_cast<const char*>(code.data()),
                                 code.size() * sizeof(char16_t));
    key = FinishHash(MixText((HashSeed() ^ bytes.size()) * kHashMix, bytes)) | 1ull << 63;
  }
  return {key, static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32), packed};
}

CodeNumbers::CodeNumbers(std::size_t expected) : numbers_(expected) {
  codes_.reserve(expected);
}

std::uint32_t CodeNumbers::add(std::u16string_view code, const Key& key, bool& added) {
  const std::uint32_t number = numbers_.numberOf(
      {key.key, key.hash},
      [&](const Slot& slot) {
        // Equal packed keys mean equal codes; equal hashes may not, so those compare the text too.
        return slot.key == key.key && (key.packed || codes_[slot.number] == code);
      },
      added);
  // A new number is the index its code takes here, so each is pushed exactly once.
  if (added) codes_.push_back(code);
  return number;
}

std::uint32_t CodeNumbers::find(std::u16string_view code) const {
  const Key key = KeyOfCode(code);
  return numbers_.find({key.key, key.hash}, [&](const Slot& slot) {
    return slot.key == key.key && (key.packed || codes_[slot.number] == code);
  });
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
  // D840 DC00 decodes with length 2, the whole word, and gives U+20000; "ab" decodes with length 1
  // of 2 and gives 0.
  return c.length == word.size() ? c.value : 0;
}

}  // namespace mbgen
