#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/Tmbstruct.h"
#include "format/CodeTableLayout.h"

namespace mbgen {

// The formation codes that the pieces of a text block leave. A line writes positions
// 1..n of its character's row, and a later line's unit must win.
//
// Where the pieces are few, each keeps what its own lines wrote in a table of its own,
// which only its thread writes: within a piece the lines come in order, so the last one
// wins there, and the positions written are always the first ones, up to the longest
// text. The tables are laid over the model's rows in piece order once every piece has
// ended, so no thread waits on another while the lines are read, whichever characters
// they share. Where that would take more than kMostOwnTables bytes (many threads), all
// pieces write one table at once instead: each cell keeps, beside its unit, the piece
// that wrote it, and a piece never replaces the unit of a later piece.
class PieceFormationCodes {
 public:
  static constexpr std::size_t kMaxPieces = 0xFFFE;
  static constexpr std::size_t kMostOwnTables = std::size_t{8} << 20;

  PieceFormationCodes(std::uint32_t maxCodes, std::size_t pieces,
                      std::size_t mostOwnTables = kMostOwnTables)
      : stride_(maxCodes + 1u) {
    if (pieces * (layout::kSlotCount + 1) * stride_ * sizeof(char16_t) <= mostOwnTables) {
      own_.resize(pieces);
    } else {
      shared_ = std::vector<std::atomic<std::uint32_t>>((layout::kSlotCount + 1) * stride_);
    }
  }

  // From the thread of `piece` only.
  void set(std::size_t piece, std::uint32_t slot, std::u16string_view text) {
    if (own_.empty()) return setShared(piece, slot, text);
    std::vector<char16_t>& table = own_[piece];
    if (table.empty()) table.assign((layout::kSlotCount + 1) * stride_, 0);
    // Position 0 of a row holds how many of its first positions the piece has written.
    char16_t* row = table.data() + slot * stride_;
    row[0] = std::max(row[0], static_cast<char16_t>(text.size()));
    std::copy(text.begin(), text.end(), row + 1);
  }

  // Lays what the pieces wrote over the model's rows of slots [from, to), once every
  // piece has ended. Ranges that do not overlap may be laid at once.
  void applyTo(Tmbstruct& model, std::size_t from, std::size_t to) const {
    for (const std::vector<char16_t>& table : own_) {  // in piece order
      if (table.empty()) continue;
      for (std::size_t slot = from; slot < to; ++slot) {
        const char16_t* row = table.data() + slot * stride_;
        for (std::size_t i = 1; i <= row[0]; ++i) model.FormationCode(slot, i) = row[i];
      }
    }
    if (shared_.empty()) return;
    for (std::size_t slot = from; slot < to; ++slot) {
      const std::atomic<std::uint32_t>* row = shared_.data() + slot * stride_;
      for (std::size_t i = 1; i < stride_; ++i) {
        const std::uint32_t cell = row[i].load(std::memory_order_relaxed);
        if (cell != 0) model.FormationCode(slot, i) = static_cast<char16_t>(cell & 0xFFFF);
      }
    }
  }

 private:
  void setShared(std::size_t piece, std::uint32_t slot, std::u16string_view text) {
    const std::uint32_t stamp = static_cast<std::uint32_t>(piece + 1);
    std::atomic<std::uint32_t>* row = shared_.data() + slot * stride_;
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::atomic<std::uint32_t>& cell = row[i + 1];
      const std::uint32_t mine = stamp << 16 | text[i];
      std::uint32_t seen = cell.load(std::memory_order_relaxed);
      while ((seen >> 16) <= stamp &&
             !cell.compare_exchange_weak(seen, mine, std::memory_order_relaxed)) {
      }
    }
  }

  std::size_t stride_;
  std::vector<std::vector<char16_t>> own_;          // by piece: slots 0..28528 by positions 0..M
  std::vector<std::atomic<std::uint32_t>> shared_;  // slots by positions: piece << 16 | unit
};

}  // namespace mbgen
