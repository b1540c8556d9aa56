#include "interop/rime/RimeWordCodes.h"

#include <algorithm>

#include "base/SeededHash.h"
#include "base/ShortKey.h"

namespace mbgen {

RimeWordCodes::RimeWordCodes(const ForeignTable& table) : table_(table), seed_(HashSeed()) {}

RimeWordCodes::Code RimeWordCodes::Made(std::string_view code, std::uint32_t entry) {
  std::uint64_t prefix = 0;
  const std::size_t n = std::min<std::size_t>(8, code.size());
  for (std::size_t i = 0; i < 8; ++i) {
    prefix = prefix << 8 | (i < n ? static_cast<unsigned char>(code[i]) : 0u);
  }
  return {prefix, entry, static_cast<std::uint32_t>(code.size())};
}

// Byte order. Where the first eight bytes differ they decide, padding and all; where they
// agree, a code of at most eight bytes is the shorter one or the same one. `known` is read
// from the table; `text` is `other`'s, read only past its first eight bytes.
int RimeWordCodes::compare(const Code& known, const Code& other, std::string_view text) const {
  if (known.prefix != other.prefix) return known.prefix < other.prefix ? -1 : 1;
  if (known.size <= 8 || other.size <= 8) {
    return known.size == other.size ? 0 : known.size < other.size ? -1 : 1;
  }
  return codeText(known).substr(8).compare(text.substr(8));
}

// Both read from the table, the second one's text only where it decides.
int RimeWordCodes::compare(const Code& a, const Code& b) const {
  const bool texts = a.prefix == b.prefix && a.size > 8 && b.size > 8;
  return compare(a, b, texts ? codeText(b) : std::string_view{});
}

std::uint32_t RimeWordCodes::hashOf(std::string_view text) const {
  return static_cast<std::uint32_t>(FinishHash(MixText((seed_ ^ text.size()) * kHashMix, text)));
}

bool RimeWordCodes::holds(const WordSlot& slot, std::string_view text, std::uint64_t key) const {
  return slot.key == key && (text.size() <= 7 || words_[slot.number].text == text);
}

std::uint32_t RimeWordCodes::find(std::string_view text) const {
  const std::uint64_t key = ShortKey(text);
  return numbers_.find({key, hashOf(text)},
                       [&](const WordSlot& slot) { return holds(slot, text, key); });
}

std::uint32_t RimeWordCodes::numberOf(std::string_view text) {
  const std::uint64_t key = ShortKey(text);
  bool added = false;
  const std::uint32_t word = numbers_.numberOf(
      {key, hashOf(text)}, [&](const WordSlot& slot) { return holds(slot, text, key); }, added);
  if (added) words_.push_back({std::string(text), {}, 0});
  return word;
}

bool RimeWordCodes::add(std::uint32_t word, std::string_view code, std::uint32_t entry,
                        double weight) {
  const Code made = Made(code, entry);
  std::vector<Code>& codes = words_[word].codes;
  if (sorted_) {
    // The entry is not in the table yet: the code is compared by its own text.
    const auto at = std::partition_point(codes.begin(), codes.end(),
                                         [&](const Code& c) { return compare(c, made, code) < 0; });
    if (at != codes.end() && compare(*at, made, code) == 0) return false;
    codes.insert(at, made);
  } else {
    codes.push_back(made);
  }
  words_[word].total += weight;
  return true;
}

std::vector<std::uint32_t> RimeWordCodes::sortCodes() {
  std::vector<std::uint32_t> again;
  std::vector<std::uint32_t> kept;
  for (Word& word : words_) {
    std::vector<Code>& codes = word.codes;
    std::sort(codes.begin(), codes.end(), [this](const Code& a, const Code& b) {
      const int c = compare(a, b);
      return c != 0 ? c < 0 : a.entry < b.entry;
    });
    std::size_t end = 0;
    for (std::size_t k = 0; k < codes.size(); ++k) {
      if (end > 0 && compare(codes[end - 1], codes[k]) == 0) {
        again.push_back(codes[k].entry);
      } else {
        codes[end++] = codes[k];
      }
    }
    if (end == codes.size()) continue;
    codes.resize(end);
    // The whole weight is that of the codes kept, added in the order they were given.
    kept.clear();
    for (const Code& code : codes) kept.push_back(code.entry);
    std::sort(kept.begin(), kept.end());
    word.total = 0;
    for (std::uint32_t entry : kept) word.total += table_.weight(entry);
  }
  std::sort(again.begin(), again.end());
  sorted_ = true;
  return again;
}

}  // namespace mbgen
