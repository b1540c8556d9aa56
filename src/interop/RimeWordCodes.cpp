/*
 * Numbers the words of a table and keeps for each its distinct codes and the sum of their weights.
 * Words are found through a hash table of slots that point into `words_`. Codes have two phases:
 * while rows are collected they are appended and repeats are found by hash; sortCodes then orders
 * them and drops that hash table, after which add inserts in place by binary search. A code is
 * held as its first eight bytes, its length and its entry, and the table's text is read only when
 * these cannot decide.
 */
#include "interop/RimeWordCodes.h"

#include <algorithm>

#include "base/Error.h"
#include "base/SeededHash.h"

namespace mbgen {

RimeWordCodes::RimeWordCodes(const ForeignTable& table) : table_(table), seed_(HashSeed()) {}

// The first byte goes to the top, so comparing the numbers compares the bytes in order: "ab" gives
// 0x6162000000000000, below "abc" with 0x6162630000000000. The cast to unsigned char keeps bytes
// from 0x80 up from being sign-extended over the earlier ones.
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
// from the table, `code` (whose Code is `made`) as given.
bool RimeWordCodes::before(const Code& known, const Code& made, std::string_view code) const {
  if (known.prefix != made.prefix) return known.prefix < made.prefix;
  if (known.size <= 8 || made.size <= 8) return known.size < made.size;
  // Both codes are longer than eight bytes here and agree in those: "abcdefghij" comes before
  // "abcdefghxy" because "ij" is below "xy".
  return codeText(known).substr(8) < code.substr(8);
}

// The entry is not compared: two rows with the same code count as equal.
bool RimeWordCodes::equal(const Code& known, const Code& made, std::string_view code) const {
  if (known.prefix != made.prefix || known.size != made.size) return false;
  return made.size <= 8 || codeText(known).substr(8) == code.substr(8);
}

std::uint32_t RimeWordCodes::hashOf(std::string_view text) const {
  return static_cast<std::uint32_t>(FinishHash(MixText((seed_ ^ text.size()) * kHashMix, text)));
}

// The word's number is mixed in, so a code shared by many words does not send them all to one
// slot.
std::uint32_t RimeWordCodes::hashOf(std::uint32_t word, std::string_view code) const {
  const std::uint64_t start = (seed_ ^ (std::uint64_t{word} << 32 | code.size())) * kHashMix;
  return static_cast<std::uint32_t>(FinishHash(MixText(start, code)));
}

std::uint32_t RimeWordCodes::find(std::string_view text) const {
  // Without this the mask would wrap round and the first probe would read outside the empty
  // vector.
  if (wordSlots_.empty()) return kNone;
  const std::uint32_t hash = hashOf(text);
  const std::size_t mask = wordSlots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const WordSlot& slot = wordSlots_[at];
    if (slot.word == kNone) return kNone;
    if (slot.hash == hash && words_[slot.word].text == text) return slot.word;
  }
}

std::uint32_t RimeWordCodes::numberOf(std::string_view text) {
  // Growing comes before the probe, as it moves the slots. At most half are ever filled, so a
  // probe always meets a free one: with 64 slots, the 33rd word makes 66 > 64 and doubles them.
  if ((words_.size() + 1) * 2 > wordSlots_.size()) growWords();
  const std::uint32_t hash = hashOf(text);
  const std::size_t mask = wordSlots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    WordSlot& slot = wordSlots_[at];
    if (slot.word == kNone) {
      // kNone marks a free slot and so can never be a word's number.
      if (words_.size() >= kNone) throw Error("the dictionary has more words than can be counted");
      slot = {hash, static_cast<std::uint32_t>(words_.size())};
      words_.push_back({std::string(text), {}, 0});
      return slot.word;
    }
    if (slot.hash == hash && words_[slot.word].text == text) return slot.word;
  }
}

// `word` must come from numberOf or find. False means the word has this code already; the repeat's
// weight is then not added to the total.
bool RimeWordCodes::add(std::uint32_t word, std::string_view code, std::uint32_t entry,
                        double weight) {
  const Code made = Made(code, entry);
  std::vector<Code>& codes = words_[word].codes;
  if (sorted_) {
    // The entry is not in the table yet: the code is compared by its own text.
    const auto at = std::partition_point(codes.begin(), codes.end(),
                                         [&](const Code& c) { return before(c, made, code); });
    if (at != codes.end() && equal(*at, made, code)) return false;
    codes.insert(at, made);
  } else {
    // While the rows are collected, a code given again is found by the hash of the word
    // and the code: a word may have a million codes.
    if ((codeCount_ + 1) * 2 > codeSlots_.size()) growCodes();
    const std::uint32_t hash = hashOf(word, code);
    const std::size_t mask = codeSlots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      CodeSlot& slot = codeSlots_[at];
      if (slot.word == kNone) {
        // The size before the append below is the index the new code will get. It stays right only
        // while codes are appended, not moved.
        slot = {hash, word, static_cast<std::uint32_t>(codes.size())};
        ++codeCount_;
        break;
      }
      if (slot.hash == hash && slot.word == word && equal(codes[slot.code], made, code)) {
        return false;
      }
    }
    codes.push_back(made);
  }
  words_[word].total += weight;
  return true;
}

void RimeWordCodes::sortCodes() {
  for (Word& word : words_) {
    // The order needs the table's text only for two long codes with the same first eight bytes;
    // the rest is settled from the records.
    std::sort(word.codes.begin(), word.codes.end(), [this](const Code& a, const Code& b) {
      if (a.prefix != b.prefix || a.size <= 8 || b.size <= 8) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.size < b.size;
      }
      return before(a, b, codeText(b));
    });
  }
  // Sorting has made the stored indexes stale. The swap also frees the memory, which clear() would
  // keep.
  std::vector<CodeSlot>().swap(codeSlots_);
  sorted_ = true;
}

void RimeWordCodes::growWords() {
  std::vector<WordSlot> slots(std::max<std::size_t>(64, wordSlots_.size() * 2));
  const std::size_t mask = slots.size() - 1;
  for (const WordSlot& slot : wordSlots_) {
    if (slot.word == kNone) continue;
    // The stored hash gives the new place without reading the text again: hash 70 starts at slot 6
    // of 64 and at slot 70 of 128. Sizes stay powers of two, as the mask requires.
    std::size_t at = slot.hash & mask;
    while (slots[at].word != kNone) at = (at + 1) & mask;
    slots[at] = slot;
  }
  wordSlots_.swap(slots);
}

// Entries are known to be distinct, so they are placed by hash alone, with no code compared.
void RimeWordCodes::growCodes() {
  std::vector<CodeSlot> slots(std::max<std::size_t>(64, codeSlots_.size() * 2));
  const std::size_t mask = slots.size() - 1;
  for (const CodeSlot& slot : codeSlots_) {
    if (slot.word == kNone) continue;
    std::size_t at = slot.hash & mask;
    while (slots[at].word != kNone) at = (at + 1) & mask;
    slots[at] = slot;
  }
  codeSlots_.swap(slots);
}

}  // namespace mbgen
