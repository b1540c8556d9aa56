#include "compiler/MixedFormationCodes.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/ParallelFor.h"
#include "base/Printable.h"
#include "format/CodeTableLayout.h"
#include "source/PlainLine.h"

namespace mbgen {

std::string MixedFormationCodeText(const MixedFormationCode& mixed) {
  const std::u16string character(1, mixed.character);
  // A character may have a million lines: the first codes are named,
  // the rest counted.
  constexpr std::size_t kNamedCodes = 8;
  std::string codes;
  const std::u16string* longest = nullptr;
  for (std::size_t i = 0; i < mixed.codes.size(); ++i) {
    const std::u16string& code = mixed.codes[i];
    if (i < kNamedCodes) {
      if (!codes.empty()) codes += ", ";
      codes += Quoted(code);
    }
    if (!longest || code.size() > longest->size()) longest = &code;
  }
  if (mixed.codes.size() > kNamedCodes) {
    codes += " and " + std::to_string(mixed.codes.size() - kNamedCodes) + " more";
  }
  std::string text = "the word-formation code of " + Quoted(character) + " will be " +
                     Quoted(mixed.stored) + ", none of its codes (" + codes +
                     "): a later line writes over the first units of an earlier one; give its "
                     "last line a second code";
  if (longest == nullptr) return text;
  // The codes stand in the order of the lines; a second code follows its line's code.
  text += ", as in " + Quoted(character + mixed.lastCode + u' ' + *longest);
  return text;
}

namespace {

// The formation code of one line read again, kept: a line is handed on only once it is
// known to have been read whole.
struct OneLineFiler {
  bool seen = false;
  std::uint32_t slot = 0;
  bool second = false;
  std::u16string text, code;
  void formation(std::uint32_t s, std::u16string_view t, std::u16string_view c, bool hasSecond,
                 std::size_t /*lineStart*/) {
    seen = true;
    slot = s;
    second = hasSecond;
    text.assign(t);
    code.assign(c);
  }
  void file(std::uint32_t, std::uint32_t, std::u16string_view, std::u16string_view) {}
};

// Where the lines of one part of the log are read again: the units in memory, or, once
// the source has given back pages, blocks of its file read a few at a time.
class LineWindow {
 public:
  // blocks: how many blocks a reading takes, for lines that lie close together or far apart.
  LineWindow(std::u16string_view units, const ReleasableSource* source, std::size_t blocks)
      : units_(units),
        source_(source != nullptr && source->released() ? source : nullptr),
        blocks_(blocks) {}

  // The units from `start` on: at least `want` of them, or all up to the end.
  std::u16string_view from(std::size_t start, std::size_t want) {
    if (source_ == nullptr) return units_.substr(start);
    const std::size_t end = std::min(units_.size(), start + want);
    if (start < at_ || end > at_ + held_) {
      constexpr std::size_t kBlock = ReleasableSource::kBlockUnits;
      const std::size_t first = start / kBlock;
      const std::size_t last =
          std::min(source_->blockCount(), std::max(first + blocks_, (end + kBlock - 1) / kBlock));
      held_ = 0;
      buffer_.resize((last - first) * kBlock);
      source_->readBlocks(first, last, buffer_.data());
      at_ = first * kBlock;
      held_ = std::min(units_.size(), last * kBlock) - at_;
    }
    return {buffer_.data() + (start - at_), at_ + held_ - start};
  }

  // Whether a view from `start` holds every unit to the end of the source.
  bool toTheEnd(std::size_t start, std::u16string_view view) const {
    return start + view.size() == units_.size();
  }

 private:
  std::u16string_view units_;
  const ReleasableSource* source_;
  std::size_t blocks_;
  std::vector<char16_t> buffer_;
  std::size_t at_ = 0, held_ = 0;
};

// The formation code of the line of a single character at `start`, read as the scan read
// it: on its own from its start, as the scan filed it. A line read from a window is taken
// only when it ends well before the window does (or the window reaches the end), so that
// the window's end never stands in for the source's.
template <typename Visit>
void ReadLineAgain(LineWindow& window, std::size_t start, const EntryRules& rules,
                   OneLineFiler& filer, PlainLine& plain, Visit&& visit) {
  constexpr std::size_t kMargin = 16;  // units past a line that its reading may look at
  auto goOn = [] { return RunCheck::GoOn; };
  for (std::size_t want = 256;; want *= 2) {
    const std::u16string_view units = window.from(start, want);
    const bool toTheEnd = window.toTheEnd(start, units);
    std::size_t end = 0;
    filer.seen = false;
    // A plain line, as the loop reads it first, without the loop's bookkeeping; any
    // other line through the loop itself.
    if (ReadPlainLine(units, end, plain) && plain.word.size() == 1) {
      if (!toTheEnd && end + kMargin > units.size()) continue;
      const LineFormation f =
          FormationOfLine(plain.code, plain.spaceSeen, plain.second, rules.maxCodes);
      visit(layout::CharSlot(plain.word[0]), f.code, plain.spaceSeen, f.text);
      return;
    }
    const LineRun run = ScanLines(units, 0, 1, rules, 0, goOn, filer);
    if (!toTheEnd && run.position + kMargin > units.size()) continue;
    if (filer.seen) visit(filer.slot, filer.code, filer.second, filer.text);
    return;
  }
}

}  // namespace

MixedFormationCodes FindMixedFormationCodes(const Tmbstruct& model, std::u16string_view units,
                                            const EntryRules& rules, std::size_t threads,
                                            const ReleasableSource* source) {
  const std::size_t stride = model.MaxCodes + 1u;
  if (stride < 2) return {};
  const std::vector<std::uint32_t>& log = model.SingleCharacterLines;
  // The stored code of each slot, its length found once.
  std::vector<std::uint8_t> storedLength(layout::kSlotCount + 1, 0);
  for (std::size_t slot = 1; slot <= layout::kSlotCount; ++slot) {
    const char16_t* row = &model.FormationCodes[slot * stride];
    std::uint8_t n = 0;
    while (n + 1u < stride && row[n + 1] != 0) ++n;
    storedLength[slot] = n;
  }
  const auto stored = [&](std::uint32_t slot) {
    return std::u16string_view(&model.FormationCodes[slot * stride + 1], storedLength[slot]);
  };
  // A row is written unit by unit over zeros, so a code is the stored one when the row
  // holds it and only zeros after it (also a code that holds a zero unit).
  const auto holds = [&](std::uint32_t slot, std::u16string_view code) {
    if (code.size() + 1 > stride) return false;
    const char16_t* row = &model.FormationCodes[slot * stride + 1];
    return std::equal(code.begin(), code.end(), row) &&
           std::all_of(row + code.size(), row + (stride - 1), [](char16_t u) { return u == 0; });
  };
  // The slot of each run, at the run's first number, once the first visit has read it.
  static_assert(layout::kSlotCount <= UINT16_MAX);
  std::vector<std::uint16_t> slotOfRun(log.size(), 0);
  // Visits the runs of the log from number `from` up to `to`, the first of them the line of
  // index `index`: each run's slot, its code and its second code (or none), the index of
  // its first line and its number of lines. With `only`, only the runs of that slot, whose
  // lines lie far apart in the source.
  const auto forEachRun = [&](std::size_t from, std::size_t to, std::size_t index, auto&& visit,
                              std::uint32_t only = 0) {
    LineWindow window(units, source, only == 0 ? 16 : 1);
    OneLineFiler filer;
    PlainLine plain;
    for (std::size_t p = from; p < to;) {
      const std::size_t run = p;
      const std::size_t start = log[p] & ~kRepeatedLines;
      const std::size_t lines = (log[p] & kRepeatedLines) != 0 ? log[p + 1] : 1;
      p += (log[p] & kRepeatedLines) != 0 ? 2 : 1;
      if (only == 0 || slotOfRun[run] == only) {
        ReadLineAgain(window, start, rules, filer, plain,
                      [&](std::uint32_t slot, std::u16string_view code, bool hasSecond,
                          std::u16string_view second) {
                        slotOfRun[run] = static_cast<std::uint16_t>(slot);
                        visit(slot, code, hasSecond, second, index, lines);
                      });
      }
      index += lines;
    }
  };
  // The log is read in pieces at once, each piece in order, each with tables of its own
  // that are joined in piece order. A piece begins at a run, never at a run's count.
  constexpr std::size_t kMostPieces = 16;
  constexpr std::size_t kNumbersAPiece = 1 << 16;
  const std::size_t pieces =
      std::max<std::size_t>(1, std::min({threads, kMostPieces, log.size() / kNumbersAPiece}));
  std::vector<std::size_t> pieceStart(pieces + 1, log.size());
  std::vector<std::size_t> firstIndex(pieces + 1, 0);  // the index of each piece's first line
  {
    std::size_t index = 0, piece = 0;
    for (std::size_t p = 0; p < log.size();) {
      while (piece < pieces && p >= log.size() * piece / pieces) {
        pieceStart[piece] = p;
        firstIndex[piece++] = index;
      }
      const bool run = (log[p] & kRepeatedLines) != 0;
      index += run ? log[p + 1] : 1;
      p += run ? 2 : 1;
    }
    for (; piece <= pieces; ++piece) firstIndex[piece] = index;
  }
  struct PieceSeen {
    std::vector<std::uint8_t> matched;
    std::vector<std::size_t> lastIndex;
  };
  std::vector<PieceSeen> seen(pieces);
  ParallelFor(pieces, pieces, [&](std::size_t k) {
    PieceSeen& piece = seen[k];
    piece.matched.assign(layout::kSlotCount + 1, 0);
    piece.lastIndex.assign(layout::kSlotCount + 1, SIZE_MAX);
    forEachRun(pieceStart[k], pieceStart[k + 1], firstIndex[k],
               [&](std::uint32_t slot, std::u16string_view code, bool hasSecond,
                   std::u16string_view second, std::size_t index, std::size_t lines) {
                 piece.lastIndex[slot] = index + lines - 1;
                 if (piece.matched[slot]) return;
                 if (holds(slot, code) || (hasSecond && !second.empty() && holds(slot, second))) {
                   piece.matched[slot] = 1;
                 }
               });
  });
  std::vector<std::uint8_t> matched(layout::kSlotCount + 1, 0);
  std::vector<std::size_t> lastIndex(layout::kSlotCount + 1, SIZE_MAX);
  for (const PieceSeen& piece : seen) {
    for (std::size_t slot = 0; slot <= layout::kSlotCount; ++slot) {
      matched[slot] |= piece.matched[slot];
      if (piece.lastIndex[slot] != SIZE_MAX) lastIndex[slot] = piece.lastIndex[slot];
    }
  }
  seen = {};
  // The characters left are counted; the one whose last line comes first is named.
  MixedFormationCodes result;
  std::uint32_t named = 0;
  for (std::uint32_t slot = 1; slot < lastIndex.size(); ++slot) {
    if (matched[slot] || lastIndex[slot] == SIZE_MAX || stored(slot).empty()) continue;
    ++result.count;
    if (named == 0 || lastIndex[slot] < lastIndex[named]) named = slot;
  }
  if (named == 0) return result;
  // Its codes in the order of its lines, each piece's in turn.
  std::vector<std::vector<std::u16string>> codesOf(pieces);
  std::vector<std::optional<std::u16string>> lastCodeOf(pieces);
  ParallelFor(pieces, pieces, [&](std::size_t k) {
    forEachRun(
        pieceStart[k], pieceStart[k + 1], firstIndex[k],
        [&](std::uint32_t slot, std::u16string_view code, bool hasSecond,
            std::u16string_view second, std::size_t, std::size_t lines) {
          if (slot != named) return;
          lastCodeOf[k] = std::u16string(code);
          for (std::size_t i = 0; i < lines; ++i) {
            codesOf[k].emplace_back(code);
            if (hasSecond && !second.empty()) codesOf[k].emplace_back(second);
          }
        },
        named);
  });
  MixedFormationCode m;
  m.stored = std::u16string(stored(named));
  for (std::vector<std::u16string>& codes : codesOf) {
    for (std::u16string& code : codes) m.codes.push_back(std::move(code));
  }
  m.lastLineIndex = lastIndex[named];
  for (std::optional<std::u16string>& code : lastCodeOf) {
    if (code) m.lastCode = std::move(*code);
  }
  for (const layout::CharRange& range : layout::kCharRanges) {
    if (named > range.SlotBase && named <= range.SlotBase + (range.LastChar - range.FirstChar) + 1)
      m.character = static_cast<char16_t>(range.FirstChar + (named - range.SlotBase - 1));
  }
  result.first = std::move(m);
  return result;
}

}  // namespace mbgen
