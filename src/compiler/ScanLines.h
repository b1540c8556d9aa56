#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/KeyErrors.h"
#include "format/BucketOfCode.h"
#include "format/CodeTableLayout.h"
#include "format/Limits.h"
#include "source/EntryLines.h"
#include "source/FormationText.h"
#include "source/PlainLine.h"

// The loop over the lines of a run of the text block that decides, line by line, what
// is filed where: acceptance, the key tests, the limits of an entry. What filing means
// (growing the model's buckets, counting, placing into room measured before) is the
// filer's; the loop is the same for one thread and for many.
namespace mbgen {

// What the loop needs to know of the source and the model.
struct EntryRules {
  const std::array<std::uint8_t, layout::kKeyMapSize>* keyIndexMap = nullptr;
  std::uint32_t keyCount = 0;
  std::uint32_t maxCodes = 0;
  std::uint64_t maxEntryBytes = 0;  // the entry section's room in a file
};

// Why a run of lines stopped before its end, at a line that cannot be filed.
struct LineProblem {
  enum class Kind { None, KeyError, TooLong, NoRoom };
  Kind kind = Kind::None;
  std::size_t lineIndex = 0;  // lines of the run before it
  std::size_t lineStart = 0;  // the unit at which it begins
  std::u16string message;     // a key error: word, code and its text, as shown
  std::string reason;         // a key error: why, in words; too long, no room: the error

  friend bool operator==(const LineProblem&, const LineProblem&) = default;
};

// How a run of lines ended and what it filed.
struct LineRun {
  enum class End {
    EndOfData,   // fewer than two unread units, or the stop position reached
    Terminated,  // a termination request
    Abandoned,   // the scan no longer needs this run: an earlier one stopped at a problem
    Problem,     // a line that cannot be filed; `problem` tells which and why
  };
  End end = End::EndOfData;
  std::size_t position = 0;  // where reading stopped
  std::size_t lines = 0;     // lines read, a problem line included
  std::uint32_t entries = 0;
  std::uint64_t entryBytes = 0;
  std::size_t droppedLines = 0;  // no word, no code or a blank before the code; not empty ones
  std::size_t cutLines = 0;      // filed with a word or code cut at 15 units
  bool lastEnded = true;         // the last line read ended with CR LF
  LineProblem problem;

  friend bool operator==(const LineRun&, const LineRun&) = default;
};

// The run in words, for a test that finds two runs differ.
void PrintTo(const LineRun& run, std::ostream* out);

// What an accepted line of a single character hands to filer.formation: the text it writes
// (FormationText) and its code, both cut to MaxCodes.
struct LineFormation {
  std::u16string_view text;
  std::u16string_view code;
};
inline LineFormation FormationOfLine(std::u16string_view code, bool spaceSeen,
                                     std::u16string_view second, std::uint32_t maxCodes) {
  return {FormationText(code, spaceSeen, second, maxCodes),
          code.substr(0, std::min<std::size_t>(code.size(), maxCodes))};
}

// What a run is asked before each line (and, for lines LineReader reads, before every
// unit): go on, or stop and why.
enum class RunCheck { GoOn, Terminated, Abandoned };

// Reads the lines from `position` on until fewer than two units remain or `stopAt` is
// reached, and hands each accepted entry to filer.file(first, second, code, word) (its
// key indexes, bucket (first, second)) and each
// formation code to filer.formation(slot, text, code, second, lineStart) (second: the line
// gave a second code, which is then the text; code is the line's code, both cut to
// MaxCodes; lineStart: the unit at which the line begins). A filer that has
// reached(position) is told before each line where it begins: no unit before it is read
// again by this run.
// `bytesBefore` is the size of the entries filed before this run, for the room of the entry
// section.
template <typename Filer, typename Check>
LineRun ScanLines(std::u16string_view units, std::size_t position, std::size_t stopAt,
                  const EntryRules& rules, std::uint64_t bytesBefore, Check& check, Filer& filer) {
  LineRun run;
  std::optional<LineReader> reader;  // built for the first line that is not plain
  PlainLine plain;
  const std::size_t length = units.size();
  const std::uint32_t K = rules.keyCount;
  std::size_t p = position;
  for (;;) {
    if (length < p + 2 || p >= stopAt) break;
    // A filer that gives back the source's pages behind it learns how far the run is.
    if constexpr (requires { filer.reached(p); }) filer.reached(p);
    if (const RunCheck c = check(); c != RunCheck::GoOn) {
      run.end = c == RunCheck::Terminated ? LineRun::End::Terminated : LineRun::End::Abandoned;
      break;
    }
    const std::size_t lineStart = p;
    std::u16string_view word, code, second;
    std::size_t wordLength, codeLength;
    bool spaceSeen, cut;
    bool stoppedInLine = false;
    if (ReadPlainLine(units, p, plain)) {
      word = plain.word;
      code = plain.code;
      second = plain.second;
      wordLength = word.size();
      codeLength = code.size();
      spaceSeen = plain.spaceSeen;
      cut = plain.wordCut;
      run.lastEnded = true;
    } else {
      if (!reader) reader.emplace();
      RunCheck seen = RunCheck::GoOn;
      reader->read(units, p, [&] {
        if (seen == RunCheck::GoOn) seen = check();
        return seen != RunCheck::GoOn;
      });
      if (seen != RunCheck::GoOn) {
        stoppedInLine = true;
        run.end = seen == RunCheck::Terminated ? LineRun::End::Terminated : LineRun::End::Abandoned;
      }
      word = reader->word().view();
      code = reader->code().view();
      second = reader->second().view();
      wordLength = reader->word().size();
      codeLength = reader->code().size();
      spaceSeen = reader->spaceSeen();
      cut = reader->wordCut() || reader->codeCut();
      run.lastEnded = reader->endedByLineEnd();
      if (!reader->codeBegun()) codeLength = 0;
    }
    ++run.lines;
    if (wordLength == 0 || codeLength == 0) {
      // Dropped without a message; an empty line is no mistake and is not counted.
      if (codeLength != 0 || spaceSeen || wordLength != 0) ++run.droppedLines;
    } else {
      const layout::CodeBucket bucket = layout::BucketOfCode(*rules.keyIndexMap, K, code);
      LineProblem& problem = run.problem;
      if (bucket.fault != layout::KeyFault::None) {
        problem.kind = LineProblem::Kind::KeyError;
        problem.message = std::u16string(word);
        problem.message += code;
        problem.message += KeyErrorText(bucket.fault);
        problem.reason = KeyErrorSentence(code, bucket.fault);
      } else if (codeLength > layout::kMaxStoredUnits) {
        problem.kind = LineProblem::Kind::TooLong;
        problem.reason = "the code has " + std::to_string(codeLength) +
                         " units; a code holds at most " + std::to_string(layout::kMaxStoredUnits);
      } else if (wordLength > layout::kMaxStoredUnits) {
        problem.kind = LineProblem::Kind::TooLong;
        problem.reason = "the word has " + std::to_string(wordLength) +
                         " units; a word holds at most " + std::to_string(layout::kMaxStoredUnits);
      } else if (bytesBefore + run.entryBytes + 4 + 2 * (codeLength + wordLength) >
                 rules.maxEntryBytes) {
        problem.kind = LineProblem::Kind::NoRoom;
        problem.reason = "the entries need more room than a code-table file has (4 GiB)";
      }
      if (problem.kind != LineProblem::Kind::None) {
        problem.lineIndex = run.lines - 1;
        problem.lineStart = lineStart;
        run.end = LineRun::End::Problem;
        break;
      }
      if (wordLength == 1) {
        if (const std::uint32_t slot = layout::CharSlot(word[0]); slot != 0) {
          // Only as many positions as the text has are written.
          const LineFormation formation = FormationOfLine(code, spaceSeen, second, rules.maxCodes);
          filer.formation(slot, formation.text, formation.code, spaceSeen, lineStart);
        }
      }
      if (cut) ++run.cutLines;
      run.entryBytes += 4 + 2 * (codeLength + wordLength);
      ++run.entries;
      filer.file(bucket.first, bucket.second, code, word);
    }
    if (stoppedInLine) break;
  }
  run.position = p;
  return run;
}

}  // namespace mbgen
