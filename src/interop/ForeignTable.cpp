#include "interop/ForeignTable.h"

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

void ForeignTable::storeTextsInOrder() {
  TextStore ordered;
  constexpr std::size_t kAhead = 16;  // texts far apart in the old store are fetched early
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + kAhead < entries.size()) {
      __builtin_prefetch(texts[entries[i + kAhead].word].data());
      __builtin_prefetch(texts[entries[i + kAhead].code].data());
    }
    ForeignEntry& e = entries[i];
    e.word = ordered.add(texts[e.word]);
    e.code = ordered.add(texts[e.code]);
  }
  texts = std::move(ordered);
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
