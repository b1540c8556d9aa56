#include "interop/phrases/AppendEntries.h"

#include <unordered_set>

namespace mbgen {
namespace {

// Words hold no LF when they reach a source, so the pair is one string.
std::u16string Key(const NewEntry& e) {
  return e.word + u'\n' + e.code;
}

}  // namespace

AppendedSource AppendEntries(std::u16string_view units, const std::vector<NewEntry>& existing,
                             const std::vector<NewEntry>& entries) {
  AppendedSource result;
  result.units = units;
  std::unordered_set<std::u16string> have;
  for (const NewEntry& e : existing) have.insert(Key(e));
  if (!result.units.ends_with(u"\r\n")) {
    result.units += u"\r\n";
    result.lineEndAdded = true;
  }
  for (const NewEntry& e : entries) {
    if (!have.insert(Key(e)).second) continue;
    result.units += e.word;
    result.units += e.code;
    result.units += u"\r\n";
    ++result.added;
  }
  return result;
}

}  // namespace mbgen
