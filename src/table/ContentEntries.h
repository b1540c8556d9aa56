#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/LargeVector.h"

namespace mbgen {

// One entry of a table's content as it is read: its word and code are views into the
// ContentEntries that holds it, valid until an entry is added to it or it is let go.
struct ContentEntry {
  std::u16string_view word;
  std::u16string_view code;
  std::size_t line = 0;  // the line of the source, from 1; 0 for an entry of a table
};

// The entries of a table held once, packed: the units of every word and code in one run
// (each word followed by its code) and a record of twelve bytes an entry, where a list of
// strings takes 72 bytes an entry before its units. A table of ten million entries then
// costs about a quarter of a gigabyte. What the form holds: a word or a code of at most
// 65,535 units, 2^32 - 1 units and as many entries in all, a line below 2^32; add throws
// Error past that.
class ContentEntries {
 public:
  static constexpr std::size_t kMaxLength = 0xFFFF;
  static constexpr std::size_t kMaxUnits = 0xFFFFFFFFu;
  static constexpr std::size_t kMaxLine = 0xFFFFFFFFu;
  static constexpr std::size_t kMaxEntries = 0xFFFFFFFFu;

  ContentEntries() = default;
  ContentEntries(std::initializer_list<ContentEntry> entries);
  ContentEntries& operator=(std::initializer_list<ContentEntry> entries);

  // Room for `count` entries of `units` units in all, made once: a list of millions that
  // grows by doubling holds the old and the new list at once. Pages of the room that no
  // entry fills cost nothing, so a count from above (the lines of a source) does. Throws
  // Error when `units` is past what the form holds.
  void reserve(std::size_t count, std::size_t units);
  // Adds an entry at the end, its units copied in; throws Error when the form cannot hold
  // it (the entries before it stay as they were).
  void add(std::u16string_view word, std::u16string_view code, std::size_t line = 0);
  void push_back(const ContentEntry& e) { add(e.word, e.code, e.line); }
  // Adds the entries of `piece` at the end, each `lines` lines further on, and lets the
  // piece and its memory go: pieces of one source read apart, joined in file order while
  // the entries are held once and one piece more. Throws Error where adding them one by
  // one would (the entries before the first that cannot be held stay).
  void append(ContentEntries&& piece, std::size_t lines);
  // Lets every entry and the memory they took go.
  void release();

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  std::size_t units() const { return units_.size(); }
  ContentEntry operator[](std::size_t i) const {
    const Record& r = records_[i];
    const char16_t* word = units_.data() + r.start;
    return {{word, r.wordLength}, {word + r.wordLength, r.codeLength}, r.line};
  }
  std::u16string_view word(std::size_t i) const {
    return {units_.data() + records_[i].start, records_[i].wordLength};
  }
  std::u16string_view code(std::size_t i) const {
    const Record& r = records_[i];
    return {units_.data() + r.start + r.wordLength, r.codeLength};
  }
  ContentEntry back() const { return (*this)[size() - 1]; }
  // Asks for the record of entry i ahead of its reading, for a pass that jumps about; the
  // units follow the record (word(i).data() once it has come).
  void prefetch(std::size_t i) const { __builtin_prefetch(records_.data() + i); }

  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = ContentEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ContentEntry;

    Iterator() = default;
    Iterator(const ContentEntries* entries, std::size_t i) : entries_(entries), i_(i) {}
    ContentEntry operator*() const { return (*entries_)[i_]; }
    ContentEntry operator[](difference_type k) const {
      return (*entries_)[static_cast<std::size_t>(static_cast<difference_type>(i_) + k)];
    }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++i_;
      return was;
    }
    Iterator& operator--() {
      --i_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator was = *this;
      --i_;
      return was;
    }
    Iterator& operator+=(difference_type k) {
      i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + k);
      return *this;
    }
    Iterator& operator-=(difference_type k) { return *this += -k; }
    friend Iterator operator+(Iterator it, difference_type k) { return it += k; }
    friend Iterator operator+(difference_type k, Iterator it) { return it += k; }
    friend Iterator operator-(Iterator it, difference_type k) { return it -= k; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.i_ <=> b.i_; }

   private:
    const ContentEntries* entries_ = nullptr;
    std::size_t i_ = 0;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  struct Record {
    std::uint32_t start = 0;  // where the word's units begin; the code's follow them
    std::uint16_t wordLength = 0;
    std::uint16_t codeLength = 0;
    std::uint32_t line = 0;
  };
  static_assert(sizeof(Record) == 12);

  LargeVector<char16_t> units_;
  LargeVector<Record> records_;
};

// Of each entry, 1 where an earlier one has its word at its code, else 0: the entries
// grouped by code (in order within each), their words compared within a group by seeded
// hashes (RepeatedTexts), so that a table of one code costs no square of its entries.
std::vector<char> RepeatedEntries(const ContentEntries& entries);

}  // namespace mbgen
