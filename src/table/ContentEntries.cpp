#include "table/ContentEntries.h"

#include <algorithm>
#include <numeric>

#include "base/Error.h"
#include "base/RepeatedTexts.h"

namespace mbgen {

ContentEntries::ContentEntries(std::initializer_list<ContentEntry> entries) {
  *this = entries;
}

ContentEntries& ContentEntries::operator=(std::initializer_list<ContentEntry> entries) {
  release();
  std::size_t units = 0;
  for (const ContentEntry& e : entries) units += e.word.size() + e.code.size();
  reserve(entries.size(), units);
  for (const ContentEntry& e : entries) push_back(e);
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
  Record r;
  r.start = static_cast<std::uint32_t>(units_.size());
  r.wordLength = static_cast<std::uint16_t>(word.size());
  r.codeLength = static_cast<std::uint16_t>(code.size());
  r.line = static_cast<std::uint32_t>(line);
  records_.push_back(r);
  units_.insert(units_.end(), word.begin(), word.end());
  units_.insert(units_.end(), code.begin(), code.end());
}

void ContentEntries::release() {
  LargeVector<char16_t>().swap(units_);
  LargeVector<Record>().swap(records_);
}

std::vector<char> RepeatedEntries(const ContentEntries& entries) {
  std::vector<char> repeated(entries.size(), 0);
  // Entry numbers fit 32 bits, as the form holds them.
  LargeVector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return entries.code(a) < entries.code(b);
  });
  const auto bytes = [](std::u16string_view text) {
    return std::string_view(reinterpret_cast<const char*>(text.data()),
                            text.size() * sizeof(char16_t));
  };
  RepeatedTexts texts;
  for (std::size_t a = 0; a < order.size();) {
    std::size_t b = a + 1;
    while (b < order.size() && entries.code(order[b]) == entries.code(order[a])) ++b;
    const std::vector<char>& again = texts.find(
        b - a, [&](std::size_t k) { return texts.hashOf(bytes(entries.word(order[a + k]))); },
        [&](std::size_t k) { return bytes(entries.word(order[a + k])); });
    for (std::size_t k = 0; k < b - a; ++k) repeated[order[a + k]] = again[k];
    a = b;
  }
  return repeated;
}

}  // namespace mbgen
