#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/SourceNote.h"
#include "base/SourceUnits.h"
#include "source/TSourceSettings.h"

namespace mbgen {

// How a description read ended.
enum class Verdict {
  Convertible,    // every check passed
  FormatError,    // unit 0 is not the byte-order mark: "格式错误"
  SomeError,      // one or more checks failed: "MB has someError"
  InvalidNumber,  // the maximum code length is empty, not an integer or negative
  IoError,        // the file could not be opened or read
};

// A check of the description that did not pass.
enum class CheckFailure {
  KeySetTooLong,        // "UsedCodes=" longer than 48 characters, duplicates counted
  KeySetEmpty,          // no key at all
  KeySetBadCharacter,   // a character that is not one of the 47 key characters
  MaxCodesTooLarge,     // "MaxCodes=" above 12
  TooManyRuleLines,     // more than 6 rule lines
  RuleCountMismatch,    // "NumRules=" missing, or its first character is not the count
  RuleLengthNotValid,   // a rule line whose length is not 3 more than a multiple of 4
  RuleTooShort,         // a rule line shorter than 7 characters
  RuleDigitNotValid,    // the rule digit is not "0" to "8"
  RuleTooManyElements,  // more than 8 elements
  RuleElementLetter,    // an element letter other than "p" or "n"
  RuleElementDigit,     // an element digit outside "0" to "8"
  // Limits of the code-table file that a run would otherwise fail on.
  NameTooLong,    // "Name=" longer than the 128 units a table holds
  WildcardEmpty,  // "WildChar=" empty or missing: a table needs a wildcard key
};

struct FailedCheck {
  CheckFailure kind;
  int ruleLine = -1;       // 0-based line of the rules box, for the rule checks
  int element = 0;         // 1-based element of that line, for the element checks
  char16_t character = 0;  // the offending character, where there is one
  std::size_t length = 0;  // the length that is too long, where there is one

  friend bool operator==(const FailedCheck&, const FailedCheck&) = default;
};

// The "MaxElement=" choice: "1" ticks 单符, "2" ticks 多符.
enum class MaxElementChoice { None, Single, Multiple };

// The values of a description block as the description loop leaves them: the texts the
// window shows.
struct DescriptionValues {
  std::u16string name;              // "Name="
  std::u16string maxCodesText;      // "MaxCodes=" as written
  std::u16string keySetText;        // "UsedCodes="; the key-set check normalises it
  std::u16string wildcardText;      // "WildChar="
  std::u16string ruleCountCaption;  // first character of "NumRules="
  std::vector<std::u16string> ruleLines;
  MaxElementChoice maxElement = MaxElementChoice::None;
  bool textLineFound = false;  // a "[Text]" line ended the description block
};

// Everything a description read produces: the values of the block (keySetText normalised
// when at most 48 long), the settings, which checks failed and the verdict. The text block
// begins at settings.TextStart.
struct Description : DescriptionValues {
  std::string sourcePath;
  std::string outputPath;        // empty until the block has been read
  std::size_t sourceUnits = 0;   // length of the source in units
  bool descriptionRead = false;  // the block was read (the byte-order mark passed)
  // The whole source, when it is a stream (a pipe, a FIFO) that can be read only once: a
  // conversion takes its entries from here and never opens the path again. None for a
  // regular file, which is read again when converted.
  std::shared_ptr<const SourceUnits> streamUnits;

  TSourceSettings settings;
  std::vector<FailedCheck> failedChecks;
  Verdict verdict = Verdict::IoError;
  std::string message;                     // UTF-8; empty when convertible
  SourceFix messageFix = SourceFix::None;  // worded after the message by the face
  // What explains the verdict, after its message and the failed checks; for a convertible
  // source, what a user would not expect (no "[Text]" line before unit 400, say).
  std::vector<SourceNote> notes;

  bool convertible() const { return verdict == Verdict::Convertible; }
};

inline constexpr const char* kFormatErrorText = "格式错误";
inline constexpr const char* kSomeErrorText = "MB has someError";

}  // namespace mbgen
