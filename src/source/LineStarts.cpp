#include "source/LineStarts.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "source/EntryLines.h"

namespace mbgen {
namespace {

// A run of CRs this long before a CR LF is not followed back: the cut is sought further on.
constexpr std::size_t kLongestCrRun = 4096;

// Whether the reader, reading from `start`, reads the unit at `at` as the first unit of a
// read. A unit that is no CR ends its read, whether it stands alone or follows a CR, so
// only the CRs straight before `at` count: an even number of them pair up among
// themselves. No answer when that run is too long to follow back.
std::optional<bool> BeginsARead(std::u16string_view units, std::size_t start, std::size_t at) {
  std::size_t crs = 0;
  for (std::size_t q = at; q > start && units[q - 1] == kCR; --q) {
    if (++crs > kLongestCrRun) return std::nullopt;
  }
  return crs % 2 == 0;
}

// The first line start in [from, to) after a CR LF, or `to` when there is none.
std::size_t NextCut(std::u16string_view units, std::size_t start, std::size_t from,
                    std::size_t to) {
  // A cut c follows the CR LF at c - 2 and leaves at least two units after it.
  for (std::size_t c = std::max(from, start + 2); c < to && c + 2 <= units.size(); ++c) {
    if (units[c - 1] != kLF || units[c - 2] != kCR) continue;
    if (BeginsARead(units, start, c - 2).value_or(false)) return c;
  }
  return to;
}

}  // namespace

std::vector<std::size_t> SplitAtLineStarts(std::u16string_view units, std::size_t start,
                                           std::size_t pieces) {
  std::vector<std::size_t> bounds{start};
  const std::size_t length = units.size();
  if (start >= length || pieces <= 1) {
    bounds.push_back(std::max(start, length));
    return bounds;
  }
  const std::uint64_t text = length - start;
  for (std::size_t k = 1; k < pieces; ++k) {
    const std::size_t target = start + static_cast<std::size_t>(text * k / pieces);
    const std::size_t nextTarget = start + static_cast<std::size_t>(text * (k + 1) / pieces);
    const std::size_t from = std::max(target, bounds.back() + 1);
    const std::size_t cut = NextCut(units, start, from, nextTarget);
    if (cut < nextTarget) bounds.push_back(cut);
  }
  bounds.push_back(length);
  return bounds;
}

}  // namespace mbgen
