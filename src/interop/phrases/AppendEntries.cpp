#include "interop/phrases/AppendEntries.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "source/EntryLines.h"

namespace mbgen {
namespace {

using Key = std::pair<std::u16string_view, std::u16string_view>;  // word, code

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    const std::hash<std::u16string_view> hash;
    return hash(k.first) * 31 + hash(k.second);
  }
};

}  // namespace

AppendedSource AppendEntries(std::u16string_view units, std::size_t textStart,
                             const std::vector<NewEntry>& entries) {
  // Whether each new entry is added: the first of its kind that the source does not have.
  // The index of them is gone before the result is built.
  std::vector<bool> added(entries.size(), false);
  {
    std::unordered_map<Key, std::size_t, KeyHash> first;  // by the place of the first
    first.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      added[i] = first.try_emplace(Key(entries[i].word, entries[i].code), i).second;
    }
    if (!first.empty()) {
      ReadEntryLines(units, textStart, [&](const EntryLine& line) {
        const auto found = first.find(Key(line.word, line.code));
        if (found != first.end()) added[found->second] = false;
        return true;
      });
    }
  }
  AppendedSource result;
  const bool lineEnd = units.ends_with(u"\r\n");
  std::size_t size = units.size() + (lineEnd ? 0 : 2);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (added[i]) size += entries[i].word.size() + entries[i].code.size() + 2;
  }
  // Reserved whole: grown by doubling, a copy of a large source would take twice its size.
  result.units.reserve(size);
  result.units = units;
  if (!lineEnd) {
    result.units += u"\r\n";
    result.lineEndAdded = true;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!added[i]) continue;
    result.units += entries[i].word;
    result.units += entries[i].code;
    result.units += u"\r\n";
    ++result.added;
  }
  return result;
}

}  // namespace mbgen
