#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/CodeTableReader.h"

namespace mbgen {

// The entries whose code matches `code`, found as an input-method engine finds them: the
// row of the first key, the bucket of the second key (bucket 0 for a code of one unit or
// one whose second unit is not a key), then the codes in it. The table's wildcard key in
// `code` matches any unit. Exact by default; with `prefix`, every code that begins with
// `code`. In file order. The table is one that verifies; Error otherwise.
std::vector<CodeTableEntry> LookupCode(const CodeTableReader& table, std::u16string_view code,
                                       bool prefix);

// The word-formation code stored for a character, without the zero units after it;
// empty when none is stored, none when the character has no slot.
std::optional<std::u16string> StoredFormationCode(const CodeTableReader& table, char16_t character);

}  // namespace mbgen
