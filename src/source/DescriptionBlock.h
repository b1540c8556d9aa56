#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "source/Description.h"

namespace mbgen {

// The six keys of a description, in the order in which a line's text is compared with them.
enum class DescriptionKey { Name, MaxCodes, MaxElement, UsedCodes, WildChar, NumRules };
inline constexpr std::size_t kDescriptionKeyCount = 6;
inline constexpr std::array<std::u16string_view, kDescriptionKeyCount> kDescriptionKeys{
    u"Name=", u"MaxCodes=", u"MaxElement=", u"UsedCodes=", u"WildChar=", u"NumRules="};

// A line of the description, as the explanations of a verdict quote it.
struct DescriptionLine {
  std::size_t number = 0;  // line of the file, from 1; 0: there is none
  std::u16string text;     // the line without its CR LF, at most its first 40 units
  bool cut = false;        // the line is longer
};

// A key line whose value begins with "ca" or "ce", and so was read as a rule line.
struct RuleLineFromValue {
  DescriptionKey key;       // the last key the line's text equalled
  std::u16string startsAs;  // "ca" or "ce"
  DescriptionLine line;
};

// The values of a description block as the description loop leaves them, where the text
// block begins, and what the loop saw on the way that explains a surprising outcome.
struct DescriptionBlock : DescriptionValues {
  std::size_t textStart = 1;      // the unit after the "[Text]" line, or where the loop stopped
  bool reachedEndOfData = false;  // the loop stopped because fewer than two units remained

  std::array<bool, kDescriptionKeyCount> keySeen{};  // a line was read with this key
  // The first line that would be a key line if the key were written with its letters in
  // the right case and at the very start of the line ("maxcodes=4", " Name=x").
  std::array<DescriptionLine, kDescriptionKeyCount> misspelledKey{};
  std::vector<RuleLineFromValue> rulesFromValues;
  std::size_t lineFeedLine = 0;  // the first line holding an LF that ends no line; 0: none
  std::size_t linesRead = 0;     // number of the last line begun
};

// Lines that begin at this unit or later are never read as description.
inline constexpr std::size_t kDescriptionLimit = 400;

// Reads the description block from unit 1 on; unit 0 is the byte-order mark.
DescriptionBlock ReadDescriptionBlock(std::u16string_view units);

}  // namespace mbgen
