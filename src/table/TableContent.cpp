#include "table/TableContent.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/Error.h"
#include "base/LargeBlock.h"
#include "base/ParallelFor.h"
#include "base/Utf16.h"
#include "format/BucketOfCode.h"
#include "format/CodeTableLayout.h"
#include "format/Limits.h"
#include "format/RuleLineFromRecord.h"
#include "source/Description.h"
#include "source/EntryLines.h"
#include "source/FailedCheckText.h"
#include "source/FormationText.h"
#include "source/LineStarts.h"
#include "source/ReadDescription.h"
#include "table/LookupCode.h"

namespace mbgen {

namespace {

// The units of text a piece of a source read on threads holds at most, about: a piece is
// joined as soon as those before it are, so the read holds the entries and a few such
// pieces a thread more. A piece's room then comes from the heap, in pages of its own
// size, not rounded up to huge pages, and the next pieces take it again.
constexpr std::size_t kPieceUnits = std::size_t{1} << 20;

// What a piece's lines give a single character of the eight ranges: the last second code
// given (its stem), and what they write over its formation code.
struct PieceCharacter {
  char16_t unit = 0;
  bool stemmed = false;
  std::u16string stem;
  std::u16string formation;
};

// What one piece of a source's text block leaves: its entries (numbered from the piece's
// first line), its characters' stems and formation codes, how many lines it holds, and
// the fault that stopped it, if one did.
struct SourcePiece {
  ContentEntries entries;
  // The characters in the order they first come, found by unit through `slot` (0: none
  // yet; else its place + 1), so that a piece costs little more than what it holds.
  std::vector<std::uint16_t> slot;
  std::vector<PieceCharacter> characters;
  std::size_t lines = 0;
  std::exception_ptr fault;
  std::optional<LineError> lineFault;  // numbered within the piece
};

// Reads the lines of units [begin, end) (end after a CR LF, or the end of the data), the
// first numbered firstLine, into `piece`. The first fault ends the piece.
void ReadSourcePiece(std::u16string_view units, std::size_t begin, std::size_t end,
                     std::size_t firstLine, const TSourceSettings& s, EntriesKept kept,
                     std::size_t entryRoom, std::size_t unitRoom, SourcePiece& piece) {
  try {
    piece.slot.resize(0x10000);
    piece.entries.reserve(entryRoom, unitRoom);
    ReadEntryLines(units.substr(0, end), begin, firstLine, [&](const EntryLine& line) {
      ++piece.lines;
      if (line.wordLength == 0 || !line.codeBegun || line.codeLength == 0) return true;
      if (line.wordLength > layout::kMaxStoredUnits || line.codeLength > layout::kMaxStoredUnits) {
        throw LineError(line.number, "the entry is longer than a table can hold");
      }
      if (layout::BucketOfCode(s.KeyIndexMap, s.KeyCount, line.code).fault !=
          layout::KeyFault::None) {
        throw LineError(line.number, "a key error: a compile stops here");
      }
      if (kept == EntriesKept::All || DecodeUtf16(line.word, 0).length == line.word.size()) {
        piece.entries.add(line.word, line.code, line.number);
      }
      if (line.wordLength == 1 && layout::CharSlot(line.word[0]) != 0) {
        std::uint16_t& at = piece.slot[line.word[0]];
        if (at == 0) {
          piece.characters.push_back({line.word[0], false, {}, {}});
          at = static_cast<std::uint16_t>(piece.characters.size());  // at most 65,535 units
        }
        PieceCharacter& c = piece.characters[at - 1];
        if (line.spaceSeen && !line.secondCode.empty() && s.MaxCodes != 0) {
          c.stem.assign(line.secondCode.substr(0, s.MaxCodes));
          c.stemmed = true;
        }
        WriteFormationText(c.formation,
                           FormationText(line.code, line.spaceSeen, line.secondCode, s.MaxCodes));
      }
      return true;
    });
  } catch (const LineError& e) {
    piece.lineFault = e;
  } catch (...) {
    piece.fault = std::current_exception();
  }
}

}  // namespace

TableContent ContentFromSource(std::u16string_view units, const std::string& path, EntriesKept kept,
                               const Jobs& jobs) {
  const Description d = ReadDescriptionFromUnits(units, path);
  if (!d.convertible()) {
    std::string reason = d.message;
    for (const FailedCheck& check : d.failedChecks) reason += "; " + DescribeFailedCheck(check);
    throw Error("the source is not convertible: " + reason);
  }
  TableContent content;
  content.name = d.name;
  const TSourceSettings& s = d.settings;
  for (std::size_t i = 1; i <= s.KeyCount; ++i) content.keys += s.KeyChars[i];
  content.maxCodes = s.MaxCodes;
  content.wildcard = d.wildcardText.empty() ? 0 : d.wildcardText[0];
  content.ruleLines = d.ruleLines;
  const std::size_t readFrom = static_cast<std::size_t>(d.settings.TextStart);
  const std::size_t textStart = std::min<std::size_t>(
      static_cast<std::size_t>(std::max<std::int32_t>(d.settings.TextStart, 0)), units.size());
  // The text block in pieces of whole lines, each read on a thread of its own into room of
  // its own, then joined in file order: every line is read as one pass reads it, so the
  // content is the same on any number of threads. On threads the pieces are no larger
  // than kPieceUnits, more of them than threads where the text is long.
  const std::size_t textUnits = units.size() - textStart;
  const std::size_t threads = jobs.threadsFor(textUnits);
  const std::size_t wanted = threads == 1 ? 1 : std::max(threads, textUnits / kPieceUnits + 1);
  const std::vector<std::size_t> bounds = SplitAtLineStarts(units, readFrom, wanted);
  const std::size_t pieceCount = bounds.size() - 1;
  // The lines each piece can hold at most, counted first: the room for the entries is
  // made once (a list of millions that grows by doubling holds the old and the new list
  // at once, the largest cost of reading a large source). What no entry fills of it costs
  // nothing.
  std::vector<std::size_t> lineEnds(pieceCount);
  ParallelFor(threads, pieceCount, [&](std::size_t k) {
    const std::size_t from = std::min(bounds[k], units.size());
    const std::size_t to = std::min(std::max(bounds[k + 1], from), units.size());
    lineEnds[k] =
        static_cast<std::size_t>(std::count(units.begin() + from, units.begin() + to, u'\n'));
  });
  std::size_t allLines = 1;
  for (const std::size_t ends : lineEnds) allLines += ends;
  // What the lines write over each character's formation code, and its stem, by its unit:
  // a source of millions of lines writes them for every single character, too often for a
  // tree (the join of a piece waits for none).
  std::vector<std::u16string> formation(0x10000);
  std::vector<std::optional<std::u16string>> stems(0x10000);
  std::vector<SourcePiece> pieces(pieceCount);
  const std::size_t firstLine = LineNumberAt(units, readFrom);
  const std::size_t allUnits = std::min(units.size() - textStart, ContentEntries::kMaxUnits);
  // One piece is read straight into the room of them all; more join it in file order, each
  // as soon as those before it have: the first fault in the file is the one thrown, and
  // the later lines of a character write over its earlier ones.
  if (pieceCount > 1) content.entries.reserve(allLines, allUnits);
  std::mutex joinLock;
  std::condition_variable joinedMore;
  // A thread reads a piece no further than this past the first not joined yet: one slow
  // thread (a busy machine) leaves the others waiting, not every later piece held.
  const std::size_t ahead = threads + 2;
  std::vector<char> read(pieceCount, 0);
  std::size_t joined = 0;
  std::size_t nextLine = firstLine;  // the line the next piece to join begins with
  std::exception_ptr failure;
  const auto join = [&](SourcePiece& piece, std::size_t k) {
    const std::size_t later = k == 0 ? 0 : nextLine - 1;
    if (pieceCount == 1) {
      content.entries = std::move(piece.entries);
    } else {
      content.entries.append(std::move(piece.entries), later);
    }
    if (piece.lineFault) {
      throw LineError(piece.lineFault->line() + later, piece.lineFault->reason());
    }
    if (piece.fault) std::rethrow_exception(piece.fault);
    nextLine += piece.lines;
    // Every write begins at the first unit, so a piece's texts written over what the
    // pieces before it left is what writing its lines one by one leaves.
    for (PieceCharacter& c : piece.characters) {
      if (c.stemmed) stems[c.unit] = std::move(c.stem);
      WriteFormationText(formation[c.unit], c.formation);
    }
    piece = SourcePiece();
  };
  ParallelFor(threads, pieceCount, [&](std::size_t k) {
    {
      std::unique_lock<std::mutex> hold(joinLock);
      joinedMore.wait(hold, [&] { return failure || k < joined + ahead; });
      if (failure) return;  // nothing after a fault is wanted
    }
    const std::size_t from = std::min(bounds[k], units.size());
    const std::size_t to = std::min(std::max(bounds[k + 1], from), units.size());
    const std::size_t entryRoom = pieceCount == 1 ? allLines : lineEnds[k] + 1;
    const std::size_t unitRoom = pieceCount == 1 ? allUnits : std::min(to - from, allUnits);
    ReadSourcePiece(units, bounds[k], bounds[k + 1], k == 0 ? firstLine : 1, s, kept, entryRoom,
                    unitRoom, pieces[k]);
    const std::lock_guard<std::mutex> hold(joinLock);
    read[k] = 1;
    const std::size_t was = joined;
    while (!failure && joined < pieceCount && read[joined] != 0) {
      try {
        join(pieces[joined], joined);
        ++joined;
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (joined != was || failure) joinedMore.notify_all();
  });
  if (failure) std::rethrow_exception(failure);
  // The last pieces' rooms, which no piece takes again now.
  if (pieceCount > 1) GiveBackFreedHeap();
  for (std::size_t unit = 0; unit < stems.size(); ++unit) {
    if (stems[unit]) {
      content.stems.emplace_hint(content.stems.end(), static_cast<char16_t>(unit),
                                 std::move(*stems[unit]));
    }
  }
  // As a table reads them: the units after the last one written are no part of the code.
  for (std::size_t unit = 0; unit < formation.size(); ++unit) {
    std::u16string& code = formation[unit];
    while (!code.empty() && code.back() == 0) code.pop_back();
    if (!code.empty()) {
      content.formationCodes.emplace_hint(content.formationCodes.end(), static_cast<char16_t>(unit),
                                          std::move(code));
    }
  }
  return content;
}

TableContent ContentFromCodeTable(const CodeTableReader& table, bool withStems) {
  if (!table.head()) throw Error("the file holds no header");
  const CodeTableHead& h = *table.head();
  TableContent content;
  // The units of the entries are counted first: their room is then made once, exactly.
  std::size_t units = 0;
  table.forEachEntry([&](const CodeTableEntry& e) {
    units += e.word.size() + e.code.size();
    return true;
  });
  content.entries.reserve(h.EntryCount, std::min(units, ContentEntries::kMaxUnits));
  content.name = h.name();
  for (std::uint32_t i = 1; i <= h.KeyCount; ++i) content.keys += static_cast<char16_t>(h.Keys[i]);
  content.maxCodes = h.MaxCodes;
  content.wildcard = h.WildChar;
  for (std::uint32_t i = 1; i <= h.RuleCount; ++i) {
    const auto line = RuleLineFromRecord(table.ruleRecord(i));
    if (const auto* fault = std::get_if<RuleRecordFault>(&line)) {
      throw Error("rule record " + std::to_string(i) + " is no rule line: " + fault->reason);
    }
    content.ruleLines.push_back(std::get<std::u16string>(line));
  }
  // Each character is looked up once, by its unit: a table's millions of entries ask often.
  std::vector<bool> asked(withStems ? 0x10000 : 0, false);
  table.forEachEntry([&](const CodeTableEntry& e) {
    content.entries.add(e.word, e.code);
    if (withStems && e.word.size() == 1 && !asked[e.word[0]]) {
      asked[e.word[0]] = true;
      if (const auto stored = StoredFormationCode(table, e.word[0]); stored && !stored->empty()) {
        content.stems.emplace(e.word[0], *stored);
      }
    }
    return true;
  });
  content.formationCodes = content.stems;
  return content;
}

}  // namespace mbgen
