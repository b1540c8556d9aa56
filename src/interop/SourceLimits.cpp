/*
 * Checks a word or a code against what a source can hold and returns the message of the first
 * fault found. Both checks go through the units before the length, so a text that is too long and
 * also holds a bad unit is reported for the unit. `kind` is written only along with a message;
 * otherwise it keeps the caller's value.
 */
#include "interop/SourceLimits.h"

#include <string>

#include "base/Printable.h"
#include "format/Limits.h"
#include "source/EntryLines.h"
#include "source/KeySet.h"

namespace mbgen {
namespace {

std::string Show(std::u16string_view text) {
  return Quoted(text);
}

}  // namespace

std::string SourceWordFault(std::u16string_view word, Loss& kind) {
  for (char16_t u : word) {
    if (IsCodeUnit(u) || u == kSpace) {
      kind = Loss::WordBreaks;
      return "the word " + Show(word) + " holds " + Show(std::u16string(1, u)) +
             ", where a source word ends";
    }
    // Tested before the control characters: CR and LF are below 0x20 too and would be reported as
    // those.
    if (u == kCR || u == kLF) {
      kind = Loss::WordBreaks;
      return "the word " + Show(word) + " holds a line end";
    }
    if (u < 0x20 || u == 0x7F) {
      kind = Loss::ControlCharacter;
      return "the word " + Show(word) + " holds the control character " +
             Show(std::u16string(1, u));
    }
  }
  // Counted in UTF-16 units: a character outside the Basic Multilingual Plane takes two.
  if (word.size() > kShortLimit) {
    kind = Loss::WordTooLong;
    return "the word " + Show(word) + " has " + std::to_string(word.size()) +
           " units; a source word keeps " + std::to_string(kShortLimit);
  }
  return {};
}

std::string SourceCodeFault(std::u16string_view code, Loss& kind, const char* what) {
  for (char16_t u : code) {
    if (!IsKeyCharacter(u)) {
      kind = Loss::CodeNotKey;
      return std::string("the ") + what + " " + Show(code) + " holds " +
             Show(std::u16string(1, u)) + ", which is no key";
    }
  }
  if (code.size() > layout::kMaxMaxCodes) {
    kind = Loss::CodeTooLong;
    return std::string("the ") + what + " " + Show(code) + " has " + std::to_string(code.size()) +
           " keys; a code has at most " + std::to_string(layout::kMaxMaxCodes);
  }
  return {};
}

}  // namespace mbgen
