#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/SeededHash.h"

namespace mbgen {

// Finds, within a group of entries (those of one code), each whose text an earlier one's
// equals: the same word with the same code again. The texts are compared only where their
// hashes agree, and the hashes are seeded: a hostile table may give one code to all its
// entries, and would otherwise make the comparisons as many as the square of their number.
class RepeatedTexts {
 public:
  RepeatedTexts() : seed_(HashSeed()) {}

  // The hash of a text for `find`: never 0.
  std::uint32_t hashOf(std::string_view text) const {
    return static_cast<std::uint32_t>(FinishHash(MixText((seed_ ^ text.size()) * kHashMix, text))) |
           1;
  }

  // Of the `count` members of a group, in their order: 1 for each whose text equals that of
  // an earlier member that is not marked, 0 for the others. `hashAt(k)` is the hashOf of
  // member k's text, or 0 for a member that is neither marked nor matched; `textAt(k)` is
  // its text, read only where two hashes agree. Valid until the next call.
  template <typename HashAt, typename TextAt>
  const std::vector<char>& find(std::size_t count, HashAt&& hashAt, TextAt&& textAt) {
    again_.assign(count, 0);
    if (count < 2) return again_;
    hashes_.clear();
    for (std::size_t k = 0; k < count; ++k) {
      if (const std::uint32_t hash = hashAt(k); hash != 0) hashes_.emplace_back(hash, k);
    }
    if (hashes_.size() < 2) return again_;
    std::sort(hashes_.begin(), hashes_.end());
    for (std::size_t a = 0; a < hashes_.size();) {
      std::size_t b = a + 1;
      while (b < hashes_.size() && hashes_[b].first == hashes_[a].first) ++b;
      // Within one hash, in the group's order: each whose text an earlier kept one's equals.
      for (std::size_t x = a + 1; x < b; ++x) {
        const std::string_view text = textAt(hashes_[x].second);
        for (std::size_t y = a; y < x; ++y) {
          if (again_[hashes_[y].second] == 0 && textAt(hashes_[y].second) == text) {
            again_[hashes_[x].second] = 1;
            break;
          }
        }
      }
      a = b;
    }
    return again_;
  }

 private:
  std::uint64_t seed_;
  std::vector<std::pair<std::uint32_t, std::size_t>> hashes_;  // of the members checked
  std::vector<char> again_;
};

}  // namespace mbgen
