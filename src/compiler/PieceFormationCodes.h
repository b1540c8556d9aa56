#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/Tmbstruct.h"
#include "format/CodeTableLayout.h"

namespace mbgen {

// The formation codes that the pieces of a text block leave, written by all of them at
// once. A line writes positions 1..n of its character's row, and a later line's unit must
// win; so each cell keeps, beside its unit, the piece that wrote it, and a piece never
// replaces the unit of a later piece. Within a piece the lines come in order, so the last
// one wins there too. One table whatever the number of pieces.
class PieceFormationCodes {
 public:
  static constexpr std::size_t kMaxPieces = 0xFFFE;

  explicit PieceFormationCodes(std::uint32_t maxCodes)
      : stride_(maxCodes + 1u), cells_((layout::kSlotCount + 1) * stride_) {}

  void set(std::size_t piece, std::uint32_t slot, std::u16string_view text) {
    const std::uint32_t stamp = static_cast<std::uint32_t>(piece + 1);
    std::atomic<std::uint32_t>* row = cells_.data() + slot * stride_;
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::atomic<std::uint32_t>& cell = row[i + 1];
      const std::uint32_t mine = stamp << 16 | text[i];
      std::uint32_t seen = cell.load(std::memory_order_relaxed);
      while ((seen >> 16) <= stamp &&
             !cell.compare_exchange_weak(seen, mine, std::memory_order_relaxed)) {
      }
    }
  }

  // Lays the cells that a piece wrote over the model's rows of slots [from, to), once every
  // piece has ended.
  void applyTo(Tmbstruct& model, std::size_t from, std::size_t to) const {
    for (std::size_t slot = from; slot < to; ++slot) {
      const std::atomic<std::uint32_t>* row = cells_.data() + slot * stride_;
      for (std::size_t i = 1; i < stride_; ++i) {
        const std::uint32_t cell = row[i].load(std::memory_order_relaxed);
        if (cell != 0) model.FormationCode(slot, i) = static_cast<char16_t>(cell & 0xFFFF);
      }
    }
  }

 private:
  std::size_t stride_;
  std::vector<std::atomic<std::uint32_t>> cells_;  // slots 0..28528 by positions 0..M
};

}  // namespace mbgen
