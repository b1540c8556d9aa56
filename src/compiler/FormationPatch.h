#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/Tmbstruct.h"
#include "format/CodeTableLayout.h"

namespace mbgen {

// The formation codes that one piece of the text block leaves, to be laid over what the
// pieces before it left. A line writes positions 1..n of its character's row, so what a
// piece leaves in a row is, for each position up to the longest text of its lines, the
// unit of its last line that reached that position.
class FormationPatch {
 public:
  explicit FormationPatch(std::uint32_t maxCodes)
      : stride_(maxCodes + 1u),
        units_((layout::kSlotCount + 1) * stride_, 0),
        reached_(layout::kSlotCount + 1, 0) {}

  void set(std::uint32_t slot, std::u16string_view text) {
    char16_t* row = units_.data() + slot * stride_;
    for (std::size_t i = 0; i < text.size(); ++i) row[i + 1] = text[i];
    if (text.size() > reached_[slot]) reached_[slot] = static_cast<std::uint8_t>(text.size());
  }

  // Lays the rows of slots [from, to) over the model's.
  void applyTo(Tmbstruct& model, std::size_t from, std::size_t to) const {
    for (std::size_t slot = from; slot < to; ++slot) {
      const char16_t* row = units_.data() + slot * stride_;
      for (std::size_t i = 1; i <= reached_[slot]; ++i) model.FormationCode(slot, i) = row[i];
    }
  }

 private:
  std::size_t stride_;
  std::vector<char16_t> units_;        // slots 0..28528 by positions 0..M
  std::vector<std::uint8_t> reached_;  // positions written in each slot; M is at most 12
};

}  // namespace mbgen
