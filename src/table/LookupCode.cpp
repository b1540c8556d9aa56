/*
 * Finds entries by code and fetches the formation code stored for a character. The first two units
 * of a code pick ranges of index rows and buckets, and the candidates read from these are then
 * compared unit by unit. An empty code finds nothing, and a table without a header throws.
 */
#include "table/LookupCode.h"

#include "base/Error.h"
#include "format/BucketOfCode.h"

namespace mbgen {

std::vector<CodeTableEntry> LookupCode(const CodeTableReader& table, std::u16string_view code,
                                       bool prefix) {
  if (!table.head()) throw Error("the file holds no header");
  const CodeTableHead& h = *table.head();
  const std::uint32_t K = h.KeyCount;
  const char16_t wildcard = h.WildChar;
  const std::array<std::uint8_t, layout::kKeyMapSize> keyMap = table.keyMap();
  std::vector<CodeTableEntry> found;
  if (code.empty()) return found;

  // The keys a unit of the code selects: one key index, every one (the wildcard), or none.
  struct Selection {
    std::uint32_t first = 0, last = 0;
    bool none() const { return first > last; }
  };
  // A wildcard selects from `from` up to K: rows start at 1, as index 0 means no key, while
  // buckets start at 0. An index beyond K gives {1, 0}, the empty selection.
  auto select = [&](char16_t unit, std::uint32_t from) -> Selection {
    if (unit == wildcard) return {from, K};
    const std::uint32_t index = layout::KeyIndexOf(keyMap, unit);
    if (index > K) return {1, 0};
    return {index, index};
  };
  Selection rows = select(code[0], 1);
  if (rows.first == 0) return found;  // the first unit is not a key
  Selection buckets = code.size() > 1 ? select(code[1], 0)
                      : prefix        ? Selection{0, K}
                                      : Selection{0, 0};
  if (rows.none() || buckets.none()) return found;

  // The bucket alone does not settle a match: bucket 0 holds one-unit codes beside those whose
  // second unit is not a key, so length and units are compared here.
  auto matches = [&](std::u16string_view candidate) {
    if (prefix ? candidate.size() < code.size() : candidate.size() != code.size()) return false;
    for (std::size_t k = 0; k < code.size(); ++k) {
      if (code[k] != wildcard && code[k] != candidate[k]) return false;
    }
    return true;
  };
  // Ascending rows, then ascending buckets, keep the result in file order.
  for (std::uint32_t i = rows.first; i <= rows.last; ++i) {
    for (std::uint32_t j = buckets.first; j <= buckets.last; ++j) {
      for (const CodeTableEntry& entry : table.bucket(i, j)) {
        if (matches(entry.code)) found.push_back(entry);
      }
    }
  }
  return found;
}

std::optional<std::u16string> StoredFormationCode(const CodeTableReader& table,
                                                  char16_t character) {
  const std::uint32_t slot = layout::CharSlot(character);
  if (slot == 0) return std::nullopt;
  std::u16string_view record = table.formationRecord(slot);
  while (!record.empty() && record.back() == 0) record.remove_suffix(1);
  return std::u16string(record);
}

}  // namespace mbgen
