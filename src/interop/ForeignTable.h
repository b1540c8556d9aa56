#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/LargeVector.h"
#include "interop/TextStore.h"

namespace mbgen {

// Where a record of another framework's file stands, for messages: a line from 1, or 0
// when the record has no line; then `record` may name it ("phrases row 12").
struct Origin {
  Origin() = default;
  Origin(std::string file_, std::size_t line_ = 0, std::string record_ = {})
      : file(std::move(file_)), line(line_), record(std::move(record_)) {}

  std::string file;
  std::size_t line = 0;
  std::string record;
};

// Where an entry stands, in eight bytes: one of the table's places (a file, or the rows of
// one table of a database) and its line there, or its row.
struct Place {
  std::uint32_t source = 0;  // index into ForeignTable::sources; 0 is "no place"
  std::uint32_t number = 0;  // the line, from 1; or the row; 0 when none
};

// One of the places a table's entries come from.
struct PlaceSource {
  std::string file;
  std::string record;  // "phrases row ": the number is a row, named after it; else a line
  // Rows whose number does not fit a Place are kept here, the Place's number their index.
  std::vector<std::int64_t> bigRows;
};

// One entry as another framework's file gives it, in four bytes: where its record
// stands in the table's store. The record holds the sizes of its word and its code, the
// two texts (UTF-8 as read) and its place (see ForeignTable::add). A weight, where the
// framework orders by one, stands beside the entries (ForeignTable::weights).
struct ForeignEntry {
  std::uint32_t record = 0;
};

namespace foreign_record {

// A count of up to 32 bits in as few bytes as it needs, 7 bits a byte, the low bits
// first, the high bit of a byte telling that another follows.
inline std::size_t CountBytes(std::uint64_t value) {
  std::size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}
inline char* PutCount(char* out, std::uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}
inline std::uint32_t TakeCount(const char*& in) {
  std::uint32_t value = static_cast<unsigned char>(*in++);
  if (value < 0x80) return value;
  value &= 0x7F;
  for (unsigned shift = 7;; shift += 7) {
    const std::uint32_t byte = static_cast<unsigned char>(*in++);
    value |= (byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

}  // namespace foreign_record

// The phrase-building code of one character (rime's stem, ibus's goucima).
struct ForeignStem {
  std::string character;
  std::string code;
  Origin origin;
};

// The code a framework's encoder builds phrases from for a character that has several
// codes and no explicit phrase-building code.
enum class ImplicitStem {
  None,         // the import gives none: the source's rule decides
  LongestCode,  // the longest, the first of the longest in the order of the file
};

// A table of another framework, read but not yet checked against our format. The rule
// lines are already ours ("ce2=p11+p12+p21+p22"): each reader turns its own rules into
// them and reports the ones that cannot be said.
struct ForeignTable {
  ForeignTable() { sources.emplace_back(); }

  // An entry of the table, its record put in the store: the sizes of the word and the
  // code, the word, the code, the place's source and its number (each count as
  // foreign_record::PutCount writes it). Throws Error when the store would pass 4 GiB.
  void add(std::string_view word, std::string_view code, Place place);
  // The same with a weight: the weights stay empty while every weight given is 0.
  void add(std::string_view word, std::string_view code, double weight, Place place) {
    add(word, code, place);
    if (weight == 0 && weights.empty()) return;
    if (weights.capacity() < entries.capacity()) weights.reserve(entries.capacity());
    weights.resize(entries.size() - 1, 0.0);
    weights.push_back(weight);
  }
  // Room for an entry a line of `text`, made once: growing by doubling would hold the
  // old array beside one twice its size (pages not written to cost nothing).
  void reserveForLines(std::string_view text) {
    entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  }
  struct Texts {
    std::string_view word;
    std::string_view code;
  };
  // Both texts of the entry, read at once.
  Texts textsOf(const ForeignEntry& e) const {
    const char* at = texts.at(e.record);
    const std::uint32_t wordSize = foreign_record::TakeCount(at);
    const std::uint32_t codeSize = foreign_record::TakeCount(at);
    return {{at, wordSize}, {at + wordSize, codeSize}};
  }
  std::string_view word(const ForeignEntry& e) const {
    const char* at = texts.at(e.record);
    const std::uint32_t wordSize = foreign_record::TakeCount(at);
    foreign_record::TakeCount(at);
    return {at, wordSize};
  }
  std::string_view code(const ForeignEntry& e) const {
    const char* at = texts.at(e.record);
    const std::uint32_t wordSize = foreign_record::TakeCount(at);
    const std::uint32_t codeSize = foreign_record::TakeCount(at);
    return {at + wordSize, codeSize};
  }
  Place placeOf(const ForeignEntry& e) const;
  Origin origin(const ForeignEntry& e) const { return origin(placeOf(e)); }
  // Asks for the entry's record from memory, ahead of reading it.
  void prefetch(const ForeignEntry& e) const { __builtin_prefetch(texts.at(e.record)); }
  // Entry i's weight: 0 where the weights end.
  double weight(std::size_t i) const { return i < weights.size() ? weights[i] : 0.0; }
  void prefetchWeight(std::size_t i) const {
    if (i < weights.size()) __builtin_prefetch(&weights[i]);
  }
  // Gives the entry the code `code`, its word and place kept (the record is made anew).
  void setCode(ForeignEntry& e, std::string_view code);
  // The place of the lines of a file, or (with `record`) of the rows of one of its
  // tables; the same file and record give the same source.
  std::uint32_t sourceOf(const std::string& file, const std::string& record = {});
  // Line or row `number` of a source; a row past what a Place holds is kept apart.
  Place place(std::uint32_t source, std::int64_t number);
  Origin origin(Place place) const;
  // Puts entry order[k] at k (its weight with it) for the first `kept` places of `order`,
  // a permutation of the entries, and writes their records anew in that order: the
  // passes over millions of entries that follow then read them in the order of memory
  // instead of jumping about. The entries past `kept`, and records no entry holds, go.
  // Throws Error where `order` names an entry the table does not have.
  void reorder(std::span<const std::uint32_t> order, std::size_t kept);

  std::string name;
  bool orderByWeight = false;        // within one code, higher weight first; else file order
  TextStore texts;                   // the records of the entries
  std::vector<PlaceSource> sources;  // where entries come from; the first is none
  LargeVector<ForeignEntry> entries;
  // Beside the entries, where the framework orders by weight: each entry's, higher first
  // within one code. Empty while every weight is 0, and shorter where the last ones are.
  LargeVector<double> weights;
  std::vector<ForeignStem> stems;
  // For characters with several codes and no stem of their own: the code the framework's
  // encoder takes when it forms a phrase of them. The source writes it as the second
  // code of such a character where the table's stem is missing or cannot be kept.
  std::vector<ForeignStem> encoderStems;
  ImplicitStem implicitStem = ImplicitStem::None;  // for the characters encoderStems misses
  std::vector<std::string> ruleLines;
  std::vector<Origin> ruleOrigins;  // beside ruleLines
  std::string declaredKeys;         // the key set the file declares, UTF-8; may be empty
  Origin declaredKeysOrigin;
  // Entries whose syllables are separated by blanks ("shi jie") that would fit a source
  // with the blanks taken out (import --join-syllables).
  std::size_t joinable = 0;
};

}  // namespace mbgen
