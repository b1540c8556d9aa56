// The formation codes of pieces written at once, one thread a piece, give the rows of the
// lines written one after another in piece order, whether each piece keeps a table of its
// own or all share one.
// Built to run under the thread sanitizer.
#include "compiler/PieceFormationCodes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/ParallelFor.h"

namespace mbgen {
namespace {

struct Write {
  std::uint32_t slot;
  std::u16string text;
};

TEST(PieceFormationCodes, LaysThePiecesInOrderWhateverTheTable) {
  constexpr std::uint32_t kMaxCodes = 4;
  constexpr std::size_t kPieces = 6;
  // The writes of each piece, in its lines' order: a few characters that every piece
  // writes (a later, shorter text leaves the end of an earlier, longer one), many that
  // one piece writes, and a piece that writes none.
  std::mt19937 random(3);
  std::vector<std::vector<Write>> pieces(kPieces);
  for (std::size_t k = 0; k + 1 < kPieces; ++k) {
    for (int n = 0; n < 3000; ++n) {
      const std::uint32_t slot = n % 3 == 0 ? 1 + random() % 8 : 1 + random() % layout::kSlotCount;
      std::u16string text;
      for (std::size_t i = 0, size = random() % (kMaxCodes + 1); i < size; ++i) {
        text += static_cast<char16_t>(u'a' + random() % 26);
      }
      pieces[k].push_back({slot, text});
    }
  }
  Tmbstruct expected;
  expected.MaxCodes = kMaxCodes;
  expected.FormationCodes.assign((layout::kSlotCount + 1) * (kMaxCodes + 1), 0);
  for (const std::vector<Write>& piece : pieces) {
    for (const Write& w : piece) {
      for (std::size_t i = 0; i < w.text.size(); ++i)
        expected.FormationCode(w.slot, i + 1) = w.text[i];
    }
  }
  for (const std::size_t mostOwnTables : {PieceFormationCodes::kMostOwnTables, std::size_t{0}}) {
    SCOPED_TRACE(mostOwnTables == 0 ? "one table for all" : "a table a piece");
    PieceFormationCodes codes(kMaxCodes, kPieces, mostOwnTables);
    ParallelFor(kPieces, kPieces, [&](std::size_t k) {
      for (const Write& w : pieces[k]) codes.set(k, w.slot, w.text);
    });
    Tmbstruct model;
    model.MaxCodes = kMaxCodes;
    model.FormationCodes.assign(expected.FormationCodes.size(), 0);
    ParallelFor(3, 3, [&](std::size_t r) {
      codes.applyTo(model, 1 + layout::kSlotCount * r / 3, 1 + layout::kSlotCount * (r + 1) / 3);
    });
    EXPECT_TRUE(model.FormationCodes == expected.FormationCodes);
  }
}

}  // namespace
}  // namespace mbgen
