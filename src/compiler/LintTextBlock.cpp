/*
 * Replays, line by line, what a compile would do with a text block, without filing anything. The
 * reader hands the lines in file order to lint, which returns at the first reason that keeps a
 * line from being filed; for the others it collects warnings, looks for an earlier equal entry and
 * follows the stored word-formation code of a single character. Which characters end up with mixed
 * codes is known only after the last line, so those warnings are merged in by line number
 * afterwards, and a warning about the file's end comes last.
 */
#include "compiler/LintTextBlock.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "compiler/KeyErrors.h"
#include "compiler/MixedFormationCodes.h"
#include "format/BucketOfCode.h"
#include "format/CodeTableLayout.h"
#include "source/EntryLines.h"
#include "source/FormationText.h"

namespace mbgen {
namespace {

class Linter {
 public:
  Linter(std::u16string_view units, const TSourceSettings& settings)
      : units_(units), settings_(settings) {}

  std::vector<LineDiagnostic> run() {
    const std::size_t start = settings_.TextStart < 0 ? 0 : settings_.TextStart;
    ReadEntryLines(units_, start, [this](const EntryLine& line) {
      lint(line);
      last_ = line.end;
      lastLine_ = line.number;
      lastEnded_ = line.endedByLineEnd;
      return true;
    });
    // The warnings below carry the number of the last line, so adding them after the merge keeps
    // the list in line order.
    warnMixedFormationCodes();
    if (lastLine_ != 0 && !lastEnded_) {
      if (last_ < units_.size()) {
        warn(lastLine_, "the file does not end with CR LF: its last unit, " +
                            Quoted(units_[last_]) + ", is never read");
      } else {
        warn(lastLine_, "the last line does not end with CR LF");
      }
    }
    // A member is not moved out on its own, hence the explicit move; it leaves the linter spent,
    // good for one run.
    return std::move(diagnostics_);
  }

 private:
  // Each line that calls them words a kind of message of its own.
  void warn(std::size_t line, std::string message, SourceFix fix = SourceFix::None,
            MessageKind kind = KindHere()) {
    diagnostics_.push_back(
        {line, LineDiagnostic::Severity::Warning, std::move(message), fix, kind});
  }
  void error(std::size_t line, std::string message, MessageKind kind = KindHere()) {
    diagnostics_.push_back(
        {line, LineDiagnostic::Severity::Error, std::move(message), SourceFix::None, kind});
  }

  void lint(const EntryLine& line) {
    const std::size_t n = line.number;
    // The end of a line counts its CR LF: a line from 10 to 20 that is ended has its content in 10
    // to 17.
    const std::size_t contentEnd = line.endedByLineEnd ? line.end - 2 : line.end;
    if (std::u16string_view(units_.data() + line.begin, contentEnd - line.begin).find(kLF) !=
        std::u16string_view::npos) {
      warn(n,
           "the line holds a line feed that does not end it: a line ends with CR LF, and "
           "lines that end with LF alone run together",
           SourceFix::WriteWithCrLf);
    }
    const std::u16string_view content(units_.data() + line.begin, contentEnd - line.begin);
    // A line feed is left out because the check above has reported it. Only the first control
    // character is quoted, however many the line holds.
    if (const auto control = std::find_if(
            content.begin(), content.end(),
            [](char16_t u) { return (u < 0x20 && u != kLF && u != kCR) || u == 0x7F; });
        control != content.end()) {
      warn(n,
           "the line holds the control character " + Quoted(*control) +
               ": the table keeps it, and no framework shows it as a character",
           SourceFix::DropControlWords);
    }
    // A line with no word, no space and no code is blank and passes without a message.
    if (!line.codeBegun) {
      if (line.spaceSeen) {
        warn(n, "the line is dropped: a space stands before the code");
      } else if (line.wordLength != 0) {
        warn(n, "the line is dropped: it has no code (a code begins with one of ' to {)");
      }
      return;
    }
    if (line.wordLength == 0) {
      warn(n, "the line is dropped: it has no word (it begins with the code unit " +
                  Quoted(line.code[0]) + ")");
      return;
    }
    const layout::CodeBucket bucket =
        layout::BucketOfCode(settings_.KeyIndexMap, settings_.KeyCount, line.code);
    // Only the first key error says that the compiler stops. The count also tells the code further
    // down that nothing from here on would be stored.
    auto keyError = [&](std::string message) {
      if (keyErrors_++ == 0)
        message += "; the compiler stops at this line and files nothing after it";
      error(n, std::move(message));
    };
    if (bucket.fault != layout::KeyFault::None) {
      keyError(KeyErrorSentence(line.code, bucket.fault) + " (" +
               Utf8FromUtf16(KeyErrorText(bucket.fault)) + ")");
      return;
    }
    constexpr std::size_t kMost = layout::kMaxStoredUnits;
    if (line.codeLength > kMost || line.wordLength > kMost) {
      error(n, std::string("the ") + (line.codeLength > kMost ? "code" : "word") + " has " +
                   std::to_string(std::max(line.codeLength, line.wordLength)) +
                   " units, more than the " + std::to_string(kMost) +
                   " an entry holds: compiling fails here");
      return;
    }
    if (line.codeLength > settings_.MaxCodes) {
      warn(n, "the code " + Quoted(line.code) + " has " + std::to_string(line.codeLength) +
                  " units, more than the maximum code length " +
                  std::to_string(settings_.MaxCodes));
    }
    // The length test keeps out codes of one unit, which have no second key to miss, and makes the
    // reading of code[1] valid.
    if (line.codeLength > 1 && bucket.second == 0) {
      warn(n, "the second unit of the code " + Quoted(line.code) + ", " + Quoted(line.code[1]) +
                  ", is not a key: the entry is filed without a second key");
    }
    if (line.wordCut) {
      warn(n, "the word is cut at 15 units: " + Quoted(line.word) + " is kept");
    }
    if (line.codeCut) {
      warn(n,
           "the code is cut: once it holds 15 units, units that are not code units are "
           "dropped; " +
               Quoted(line.code) + " is kept");
    }
    if (line.spaceSeen) lintSecondCode(line);
    // A line after a key error is still linted, but must not change the followed codes, since a
    // compile would never reach it.
    if (keyErrors_ == 0) followFormationCode(line);
    // The length of the code goes in front, as two 16-bit halves, so that code and word cannot run
    // into each other: code "ab" with word "c" and code "a" with word "bc" would otherwise give
    // the same key. The second code is not part of it, so lines that differ only there count as
    // repeats.
    std::u16string key;
    key += static_cast<char16_t>(line.code.size() >> 16);
    key += static_cast<char16_t>(line.code.size() & 0xFFFF);
    key += line.code;
    key += line.word;
    // An existing key keeps its value, so a third copy also names the first line, not the second.
    const auto [it, added] = seen_.try_emplace(std::move(key), n);
    if (!added) {
      warn(n, "the entry " + Quoted(line.word) + " " + Quoted(line.code) + " repeats line " +
                  std::to_string(it->second));
    }
  }

  void lintSecondCode(const EntryLine& line) {
    // Slot 0 means that the character lies in none of the ranges, so it has no row for a formation
    // code.
    const bool kept = line.wordLength == 1 && layout::CharSlot(line.word[0]) != 0;
    if (!kept) {
      if (!line.secondCode.empty()) {
        warn(line.number, "the second code " + Quoted(line.secondCode) +
                              " is not stored: only a single character of the eight ranges keeps a "
                              "word-formation code");
      }
      return;
    }
    if (line.secondCode.size() > settings_.MaxCodes) {
      warn(line.number, "the second code " + Quoted(line.secondCode) + " has " +
                            std::to_string(line.secondCode.size()) + " units; only the first " +
                            std::to_string(settings_.MaxCodes) + " are stored");
    }
  }

  // What a compile stores as the character's word-formation code, line by line; a compile
  // files nothing after the first key error.
  void followFormationCode(const EntryLine& line) {
    if (line.wordLength != 1 || layout::CharSlot(line.word[0]) == 0) return;
    const std::size_t most = settings_.MaxCodes;
    // Cut to the maximum code length because no more than that can be stored; a longer code would
    // never equal the stored one.
    const std::u16string_view code = line.code.substr(0, std::min(line.code.size(), most));
    const std::u16string_view text =
        FormationText(line.code, line.spaceSeen, line.secondCode, most);
    Formation& f = formation_[line.word[0]];
    // Writes over what earlier lines left instead of replacing it: after "abcd", the text "xy"
    // gives "xycd". That is neither of the two codes, and the character is reported at the end.
    WriteFormationText(f.stored, text);
    f.codes.emplace_back(code);
    // The second code counts as one of the character's codes too, so a stored code that equals it
    // is not mixed.
    if (line.spaceSeen && !text.empty()) f.codes.emplace_back(text);
    f.lastCode = code;
    f.lastLine = line.number;
  }

  // Each character whose stored code is none of its codes, at its last line, among the
  // other warnings in the order of the lines.
  void warnMixedFormationCodes() {
    std::vector<LineDiagnostic> mixed;
    for (auto& [character, f] : formation_) {
      // The stored code may match the code of an earlier line, not just the last: "abcd" followed
      // by "ab" still stores "abcd", which is fine.
      if (f.stored.empty() ||
          std::find(f.codes.begin(), f.codes.end(), f.stored) != f.codes.end()) {
        continue;
      }
      MixedFormationCode m;
      m.character = character;
      m.stored = f.stored;
      m.codes = std::move(f.codes);
      m.lastCode = f.lastCode;
      m.lastLine = f.lastLine;
      mixed.push_back({f.lastLine, LineDiagnostic::Severity::Warning, MixedFormationCodeText(m),
                       SourceFix::None, KindHere()});
    }
    if (mixed.empty()) return;
    const auto byLine = [](const LineDiagnostic& a, const LineDiagnostic& b) {
      return a.line < b.line;
    };
    // The map yields its characters in no fixed order. A line holds one word, so no two of these
    // warnings share a line and the sorted order is the same on each run.
    std::sort(mixed.begin(), mixed.end(), byLine);
    std::vector<LineDiagnostic> all;
    all.reserve(diagnostics_.size() + mixed.size());
    // Both lists must be in line order here; the first is, because lint ran in that order. For
    // equal lines the merge takes the first list's items first, so a mixed-code warning follows
    // the others of its line.
    std::merge(std::make_move_iterator(diagnostics_.begin()),
               std::make_move_iterator(diagnostics_.end()), std::make_move_iterator(mixed.begin()),
               std::make_move_iterator(mixed.end()), std::back_inserter(all), byLine);
    diagnostics_ = std::move(all);
  }

  // What the lines read so far leave for one character; lastCode and lastLine belong to the latest
  // of them.
  struct Formation {
    std::u16string stored;
    std::vector<std::u16string> codes;  // in the order of the lines
    std::u16string lastCode;
    std::size_t lastLine = 0;
  };

  std::u16string_view units_;
  const TSourceSettings& settings_;
  std::vector<LineDiagnostic> diagnostics_;
  // Code and word of each entry that got past the errors, with the line where it first stood.
  std::unordered_map<std::u16string, std::size_t> seen_;
  std::unordered_map<char16_t, Formation> formation_;
  std::size_t keyErrors_ = 0;
  std::size_t last_ = 0;      // where the last line read ended
  std::size_t lastLine_ = 0;  // its number; 0 when no line was read
  bool lastEnded_ = true;
};

}  // namespace

std::vector<LineDiagnostic> LintTextBlock(std::u16string_view units,
                                          const TSourceSettings& settings) {
  return Linter(units, settings).run();
}

}  // namespace mbgen
