#include "table/ContentEntries.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "base/Error.h"
#include "base/RepeatedTexts.h"
#include "base/SortByKey.h"

namespace mbgen {

ContentEntries::ContentEntries(std::initializer_list<ContentEntry> entries) {
  *this = entries;
}

ContentEntries& ContentEntries::operator=(std::initializer_list<ContentEntry> entries) {
  // Made apart first: the entries given may be views into this store.
  ContentEntries made;
  std::size_t units = 0;
  for (const ContentEntry& e : entries) units += e.word.size() + e.code.size();
  made.reserve(entries.size(), units);
  for (const ContentEntry& e : entries) made.push_back(e);
  *this = std::move(made);
  return *this;
}

void ContentEntries::reserve(std::size_t count, std::size_t units) {
  if (units > kMaxUnits) {
    throw Error("the entries hold more than " + std::to_string(kMaxUnits) +
                " units, more than a table's content can hold");
  }
  records_.reserve(count);
  units_.reserve(units);
}

void ContentEntries::add(std::u16string_view word, std::u16string_view code, std::size_t line) {
  if (word.size() > kMaxLength || code.size() > kMaxLength) {
    throw Error("an entry's word or code is longer than " + std::to_string(kMaxLength) +
                " units, more than a table's content can hold");
  }
  if (word.size() + code.size() > kMaxUnits - units_.size()) {
    throw Error("the entries hold more than " + std::to_string(kMaxUnits) +
                " units, more than a table's content can hold");
  }
  if (records_.size() >= kMaxEntries) {
    throw Error("the entries are more than " + std::to_string(kMaxEntries) +
                ", more than a table's content can hold");
  }
  if (line > kMaxLine) {
    throw Error("an entry stands on line " + std::to_string(line) +
                ", past what a table's content can hold");
  }
  // A word or code that is a view into this store is copied out first: the store may move
  // as it grows.
  const auto inside = [&](std::u16string_view text) {
    const std::less<const char16_t*> before;
    return !text.empty() && !before(text.data(), units_.data()) &&
           before(text.data(), units_.data() + units_.size());
  };
  if (inside(word) || inside(code)) {
    const std::u16string units = std::u16string(word) + std::u16string(code);
    add(std::u16string_view(units).substr(0, word.size()),
        std::u16string_view(units).substr(word.size()), line);
    return;
  }
  Record r;
  r.start = static_cast<std::uint32_t>(units_.size());
  r.wordLength = static_cast<std::uint16_t>(word.size());
  r.codeLength = static_cast<std::uint16_t>(code.size());
  r.line = static_cast<std::uint32_t>(line);
  records_.push_back(r);
  units_.insert(units_.end(), word.begin(), word.end());
  units_.insert(units_.end(), code.begin(), code.end());
}

void ContentEntries::append(ContentEntries&& piece, std::size_t lines) {
  if (&piece == this || piece.empty()) {
    if (&piece != this) piece.release();
    return;
  }
  // The lines of a piece ascend, so its last entry stands on its furthest line.
  const bool fits = piece.units() <= kMaxUnits - units_.size() &&
                    piece.size() <= kMaxEntries - records_.size() &&
                    lines <= kMaxLine - piece.records_.back().line;
  if (!fits) {
    // Somewhere the form ends: one by one, so that the fault is the one the first entry
    // past it meets.
    for (const ContentEntry& e : piece) add(e.word, e.code, e.line + lines);
    piece.release();
    return;
  }
  const auto shift = static_cast<std::uint32_t>(units_.size());
  const auto later = static_cast<std::uint32_t>(lines);
  const std::size_t first = records_.size();
  records_.insert(records_.end(), piece.records_.begin(), piece.records_.end());
  for (std::size_t i = first; i < records_.size(); ++i) {
    records_[i].start += shift;
    records_[i].line += later;
  }
  units_.insert(units_.end(), piece.units_.begin(), piece.units_.end());
  piece.release();
}

void ContentEntries::release() {
  LargeVector<char16_t>().swap(units_);
  LargeVector<Record>().swap(records_);
}

std::vector<char> RepeatedEntries(const ContentEntries& entries) {
  std::vector<char> repeated(entries.size(), 0);
  const auto bytes = [](std::u16string_view text) {
    return std::string_view(reinterpret_cast<const char*>(text.data()),
                            text.size() * sizeof(char16_t));
  };
  RepeatedTexts texts;
  // The entries by the seeded hash of their code, each hash's in their order: a radix
  // sort of eight-byte items, where sorting the entries by their codes would compare
  // texts read all over memory. Entry numbers fit 32 bits, as the form holds them.
  struct Item {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;
  };
  LargeVector<Item> items(entries.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = {texts.hashOf(bytes(entries.code(i))), static_cast<std::uint32_t>(i)};
  }
  {
    LargeVector<Item> scratch;
    SortByKey(
        items, [](const Item& item) { return std::uint64_t{item.hash}; }, scratch);
  }
  // One code's entries, in order, at a time: within one hash the codes nearly always
  // agree; where two codes share it, the hash's entries are ordered by code first.
  const auto group = [&](std::size_t a, std::size_t b) {
    const std::vector<char>& again = texts.find(
        b - a, [&](std::size_t k) { return texts.hashOf(bytes(entries.word(items[a + k].entry))); },
        [&](std::size_t k) { return bytes(entries.word(items[a + k].entry)); });
    for (std::size_t k = 0; k < b - a; ++k) repeated[items[a + k].entry] = again[k];
  };
  for (std::size_t a = 0; a < items.size();) {
    const std::u16string_view code = entries.code(items[a].entry);
    std::size_t b = a + 1;
    bool oneCode = true;
    while (b < items.size() && items[b].hash == items[a].hash) {
      oneCode = oneCode && entries.code(items[b].entry) == code;
      ++b;
    }
    if (oneCode) {
      group(a, b);
      a = b;
      continue;
    }
    std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(a),
                     items.begin() + static_cast<std::ptrdiff_t>(b),
                     [&](const Item& x, const Item& y) {
                       return entries.code(x.entry) < entries.code(y.entry);
                     });
    for (std::size_t from = a; from < b;) {
      std::size_t to = from + 1;
      while (to < b && entries.code(items[to].entry) == entries.code(items[from].entry)) ++to;
      group(from, to);
      from = to;
    }
    a = b;
  }
  return repeated;
}

}  // namespace mbgen
