#include "interop/ForeignTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Error.h"

namespace mbgen {

std::uint32_t ForeignTable::sourceOf(const std::string& file, const std::string& record) {
  // A table comes from a handful of files: the last one asked for is nearly always the one.
  for (std::size_t i = sources.size(); i-- > 1;) {
    if (sources[i].file == file && sources[i].record == record) {
      return static_cast<std::uint32_t>(i);
    }
  }
  if (sources.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw Error("the table comes from too many files");
  }
  sources.push_back({file, record, {}});
  return static_cast<std::uint32_t>(sources.size() - 1);
}

Place ForeignTable::place(std::uint32_t source, std::int64_t number) {
  if (number >= 0 && number <= std::numeric_limits<std::int32_t>::max()) {
    return {source, static_cast<std::uint32_t>(number)};
  }
  // A row number that a Place cannot hold (a negative or huge row id of a database):
  // numbers from 2^31 on stand for the rows kept apart.
  std::vector<std::int64_t>& big = sources.at(source).bigRows;
  if (big.size() >= std::numeric_limits<std::int32_t>::max()) {
    throw Error("the table holds too many rows numbered out of the common range");
  }
  big.push_back(number);
  return {source, static_cast<std::uint32_t>(big.size() - 1) | 0x80000000u};
}

namespace {

using foreign_record::CountBytes;
using foreign_record::PutCount;
using foreign_record::TakeCount;

// The bytes of the record that begins at `at`.
std::size_t RecordSize(const char* at) {
  const char* p = at;
  const std::uint32_t wordSize = TakeCount(p);
  const std::uint32_t codeSize = TakeCount(p);
  p += std::size_t{wordSize} + codeSize;
  TakeCount(p);
  TakeCount(p);
  return static_cast<std::size_t>(p - at);
}

// A copy of the record at `at` in `store`.
std::uint32_t CopyRecord(TextStore& store, const char* at) {
  const std::size_t size = RecordSize(at);
  char* out = nullptr;
  const std::uint32_t record = store.append(size, out);
  std::memcpy(out, at, size);
  return record;
}

// A record of the entry in `store`, as ForeignTable::add describes it.
std::uint32_t WriteRecord(TextStore& store, std::string_view word, std::string_view code,
                          Place place) {
  if (word.size() > std::numeric_limits<std::uint32_t>::max() ||
      code.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw Error("the table's texts pass 4 GiB, more than any source can hold");
  }
  const std::size_t size = CountBytes(word.size()) + CountBytes(code.size()) + word.size() +
                           code.size() + CountBytes(place.source) + CountBytes(place.number);
  char* out = nullptr;
  const std::uint32_t record = store.append(size, out);
  out = PutCount(out, word.size());
  out = PutCount(out, code.size());
  out = std::copy(word.begin(), word.end(), out);
  out = std::copy(code.begin(), code.end(), out);
  out = PutCount(out, place.source);
  PutCount(out, place.number);
  return record;
}

}  // namespace

void ForeignTable::add(std::string_view word, std::string_view code, Place place) {
  entries.push_back({WriteRecord(texts, word, code, place)});
}

Place ForeignTable::placeOf(const ForeignEntry& e) const {
  const char* at = texts.at(e.record);
  const std::uint32_t wordSize = TakeCount(at);
  const std::uint32_t codeSize = TakeCount(at);
  at += std::size_t{wordSize} + codeSize;
  Place place;
  place.source = TakeCount(at);
  place.number = TakeCount(at);
  return place;
}

void ForeignTable::setCode(ForeignEntry& e, std::string_view code) {
  const std::string word(this->word(e));  // the store may take a new block
  e.record = WriteRecord(texts, word, code, placeOf(e));
}

void ForeignTable::reorder(std::span<const std::uint32_t> order, std::size_t kept) {
  const std::size_t n = entries.size();
  if (kept > order.size() || order.size() != n ||
      std::any_of(order.begin(), order.end(), [n](std::uint32_t i) { return i >= n; })) {
    throw Error("an order of the entries that is no order of them all");
  }
  constexpr std::size_t kAhead = 16;  // what is read is far apart: asked for early
  LargeVector<double> orderedWeights;
  if (!weights.empty()) {  // first, so that the old ones are gone before the new records
    orderedWeights.resize(kept);
    for (std::size_t k = 0; k < kept; ++k) {
      if (k + kAhead < kept) prefetchWeight(order[k + kAhead]);
      orderedWeights[k] = weight(order[k]);
    }
    LargeVector<double>().swap(weights);
  }
  TextStore ordered;
  LargeVector<ForeignEntry> placed(kept);
  for (std::size_t k = 0; k < kept; ++k) {
    if (k + 2 * kAhead < kept) __builtin_prefetch(&entries[order[k + 2 * kAhead]]);
    if (k + kAhead < kept) prefetch(entries[order[k + kAhead]]);
    placed[k].record = CopyRecord(ordered, texts.at(entries[order[k]].record));
  }
  LargeVector<ForeignEntry>().swap(entries);
  texts = std::move(ordered);
  entries = std::move(placed);
  weights = std::move(orderedWeights);
}

Origin ForeignTable::origin(Place place) const {
  if (place.source == 0 || place.source >= sources.size()) return {};
  const PlaceSource& s = sources[place.source];
  std::int64_t number = place.number;
  if ((place.number & 0x80000000u) != 0) {
    const std::size_t index = place.number & 0x7FFFFFFFu;
    if (index < s.bigRows.size()) number = s.bigRows[index];
  }
  if (s.record.empty()) return {s.file, static_cast<std::size_t>(number)};
  return {s.file, 0, s.record + std::to_string(number)};
}

}  // namespace mbgen
