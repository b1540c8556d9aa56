#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// How many characters' stored codes are none of the codes and second codes of their lines,
// and the one of them whose last line comes first.
struct MixedFormationCodes {
  std::size_t count = 0;
  std::optional<MixedFormationCode> first;

  friend bool operator==(const MixedFormationCodes&, const MixedFormationCodes&) = default;
};

// After a scan, from model.SingleCharacterLines, each line read again from the units the
// scan read with the same rules, on up to `threads` threads; the same for any number.
MixedFormationCodes FindMixedFormationCodes(const Tmbstruct& model, std::u16string_view units,
                                            const EntryRules& rules, std::size_t threads = 1);

}  // namespace mbgen
