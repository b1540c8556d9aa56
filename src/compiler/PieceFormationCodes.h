#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/Tmbstruct.h"
#include "format/CodeTableLayout.h"

namespace mbgen {

// The formation codes that the pieces of a text block leave. A line writes positions
// 1..n of its character's row, and a later line's unit must win. Each piece keeps what
// its own lines wrote in a table of its own, which only its thread writes: within a piece
// the lines come in order, so the last one wins there, and the positions written are
// always the first ones, up to the longest text. The tables are laid over the model's
// rows in piece order once every piece has ended, so a later piece wins over an earlier
// one; no thread waits on another while the lines are read, whichever characters they
// share.
class PieceFormationCodes {
 public:
  static constexpr std::size_t kMaxPieces = 0xFFFE;

  PieceFormationCodes(std::uint32_t maxCodes, std::size_t pieces)
      : stride_(maxCodes + 1u), tables_(pieces) {}

  // From the thread of `piece` only.
  void set(std::size_t piece, std::uint32_t slot, std::u16string_view text) {
    std::vector<char16_t>& table = tables_[piece];
    if (table.empty()) table.assign((layout::kSlotCount + 1) * stride_, 0);
    // Position 0 of a row holds how many of its first positions the piece has written.
    char16_t* row = table.data() + slot * stride_;
    row[0] = std::max(row[0], static_cast<char16_t>(text.size()));
    std::copy(text.begin(), text.end(), row + 1);
  }

  // Lays what the pieces wrote over the model's rows of slots [from, to), in piece order,
  // once every piece has ended. Ranges that do not overlap may be laid at once.
  void applyTo(Tmbstruct& model, std::size_t from, std::size_t to) const {
    for (const std::vector<char16_t>& table : tables_) {
      if (table.empty()) continue;
      for (std::size_t slot = from; slot < to; ++slot) {
        const char16_t* row = table.data() + slot * stride_;
        for (std::size_t i = 1; i <= row[0]; ++i) model.FormationCode(slot, i) = row[i];
      }
    }
  }

 private:
  std::size_t stride_;
  std::vector<std::vector<char16_t>> tables_;  // by piece: slots 0..28528 by positions 0..M
};

}  // namespace mbgen
