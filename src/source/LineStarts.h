#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace mbgen {

// Cuts the text block from unit `start` on into at most `pieces` runs of whole lines,
// each beginning where the reader begins a line when it reads from `start`. Returns the
// bounds: the first is `start`, the last is units.size(), and piece k runs from bound k
// to bound k + 1. A cut is made only after a CR LF whose CR is read as a unit of its own
// (not as the second unit of a CR pair), so a text without such line ends stays whole.
std::vector<std::size_t> SplitAtLineStarts(std::u16string_view units, std::size_t start,
                                           std::size_t pieces);

}  // namespace mbgen
