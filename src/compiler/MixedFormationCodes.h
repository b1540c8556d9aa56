#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ReleasableSource.h"
#include "compiler/ScanLines.h"
#include "compiler/Tmbstruct.h"

namespace mbgen {

// A single character whose stored word-formation code is none of its codes: each of its
// lines writes the first units of the code, so a shorter code on a later line leaves the
// rest of an earlier one behind it (不gi, 不gii, 不i store iii).
struct MixedFormationCode {
  char16_t character = 0;
  std::u16string stored;
  std::vector<std::u16string> codes;  // its codes and second codes, in the order of its lines
  std::u16string lastCode;            // the code of its last line
  std::size_t lastLine = 0;           // its last line, from 1; 0 when not known
  std::size_t lastLineIndex = 0;      // its last line among the lines of single characters

  friend bool operator==(const MixedFormationCode&, const MixedFormationCode&) = default;
};

// "the word-formation code of '不' will be 'iii', none of its codes ('gi', 'gii', 'i')..."
// with the fix: a second code on its last line, here its longest code.
std::string MixedFormationCodeText(const MixedFormationCode& mixed);

// Where a scan logs the lines of single characters (Tmbstruct::SingleCharacterLines): a
// line's start, four bytes, or, for a run of lines that write the same as the one before,
// the first line's start marked with kRepeatedLines and then the number of lines in the
// run. A source of one line repeated millions of times logs two numbers.
inline constexpr std::uint32_t kRepeatedLines = 0x80000000u;  // starts are below 2^31

class SingleLineLog {
 public:
  enum class Step {
    NewLine,      // log the line's start
    FirstRepeat,  // mark the last start as a run's and log a count of 2
    MoreRepeat,   // add 1 to the count just logged
  };
  // What the next line of a single character adds to the log.
  Step next(std::uint32_t slot, std::u16string_view text, std::u16string_view code, bool second) {
    const bool same = slot_ == slot && second_ == second && text_ == text && code_ == code;
    if (same) {
      const Step step = repeated_ ? Step::MoreRepeat : Step::FirstRepeat;
      repeated_ = true;
      return step;
    }
    slot_ = slot;
    second_ = second;
    text_.assign(text);
    code_.assign(code);
    repeated_ = false;
    return Step::NewLine;
  }
  // Does the step in a log whose end is `end`, for a line that begins at `lineStart`.
  static void Apply(Step step, std::uint32_t*& end, std::size_t lineStart) {
    switch (step) {
      case Step::NewLine:
        *end++ = static_cast<std::uint32_t>(lineStart);
        break;
      case Step::FirstRepeat:
        end[-1] |= kRepeatedLines;
        *end++ = 2;
        break;
      case Step::MoreRepeat:
        ++end[-1];
        break;
    }
  }
  static void Apply(Step step, std::vector<std::uint32_t>& log, std::size_t lineStart) {
    if (step == Step::NewLine) {
      log.push_back(static_cast<std::uint32_t>(lineStart));
    } else if (step == Step::FirstRepeat) {
      log.back() |= kRepeatedLines;
      log.push_back(2);
    } else {
      ++log.back();
    }
  }
  // The numbers a step adds to the log.
  static std::size_t UnitsOf(Step step) { return step == Step::MoreRepeat ? 0 : 1; }

 private:
  std::uint32_t slot_ = 0;  // no line yet
  bool second_ = false;
  bool repeated_ = false;
  std::u16string text_, code_;
};

// How many characters' stored codes are none of the codes and second codes of their lines,
// and the one of them whose last line comes first.
struct MixedFormationCodes {
  std::size_t count = 0;
  std::optional<MixedFormationCode> first;

  friend bool operator==(const MixedFormationCodes&, const MixedFormationCodes&) = default;
};

// After a scan, from model.SingleCharacterLines, each line read again from the units the
// scan read with the same rules, on up to `threads` threads; the same for any number.
// Where `source` (whose units these are) has given back pages, the lines are read from
// its file, a few blocks at a time, each checked to be what the scan read (Error when
// the file has changed).
MixedFormationCodes FindMixedFormationCodes(const Tmbstruct& model, std::u16string_view units,
                                            const EntryRules& rules, std::size_t threads = 1,
                                            const ReleasableSource* source = nullptr);

}  // namespace mbgen
