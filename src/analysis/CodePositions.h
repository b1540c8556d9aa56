#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysedTable.h"

namespace mbgen {

// The entries of a table grouped by their code. Entries of one code stand in file order
// in every kind of input and in the table's order too: a compile keeps equal codes in
// file order.
struct CodePositions {
  std::unordered_map<std::u16string_view, std::uint32_t> codeIds;  // code -> its number
  std::vector<std::uint32_t> codeOf;    // each entry's code number
  std::vector<std::uint32_t> position;  // each entry's place among the entries of its code, from 1
  std::vector<std::uint32_t> entriesAt;  // each code's number of entries
};

// The views point into the table's entries, which must outlive the result.
CodePositions ComputeCodePositions(const AnalysedTable& table);

// The characters of a word as code points; a lone surrogate stands for itself.
std::u32string CharactersOf(std::u16string_view word);

// The one character of a word of one character (one unit, or a surrogate pair); 0 for a
// word of more.
char32_t SingleCharacter(std::u16string_view word);

}  // namespace mbgen
