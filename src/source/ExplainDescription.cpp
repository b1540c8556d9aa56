/*
 * Turns what was recorded while a description block was read into notes for the user, each tied to
 * a line number, or to 0 when it concerns no single line. ExplainFormatError serves a file refused
 * at its first unit; ExplainDescription combines the block, the verdict in d and the raw units. A
 * stray line feed silences all other notes; otherwise keys come first, then rule lines, then the
 * absent [Text] line.
 */
#include "source/ExplainDescription.h"

#include "base/Printable.h"
#include "base/Utf16.h"
#include "source/EntryLines.h"

namespace mbgen {
namespace {

std::string KeyText(DescriptionKey key) {
  return Utf8FromUtf16(kDescriptionKeys[static_cast<std::size_t>(key)]);
}

// The text was limited to 40 units when the line was quoted, so the ellipsis depends on the cut
// flag and not on a length measured here.
std::string Shown(const DescriptionLine& line) {
  return Printable(line.text, line.text.size()) + (line.cut ? "…" : "");
}

// A key without which the description is refused: its absence is the reason.
bool Needed(DescriptionKey key) {
  return key == DescriptionKey::MaxCodes || key == DescriptionKey::UsedCodes ||
         key == DescriptionKey::WildChar || key == DescriptionKey::NumRules;
}

}  // namespace

std::string MissingKeyText(DescriptionKey key) {
  return KeyText(key) + " is missing (keys are case-sensitive)";
}

std::vector<SourceNote> ExplainFormatError(char16_t firstUnit) {
  std::string found;
  // Units are little-endian, so the bytes EF BB read as 0xBBEF and FE FF as 0xFFFE. For other
  // units the message ends without a guess.
  if (firstUnit == 0xBBEF) found = ": it begins with EF BB, the mark of UTF-8 text";
  if (firstUnit == 0xFFFE) found = ": it begins with FE FF, the mark of UTF-16BE text";
  return {
      {0,
       "the file does not begin with the bytes FF FE, so it is not UTF-16LE text with a "
       "byte-order mark" +
           found},
      {0, "for UTF-8 or UTF-16BE text", SourceFix::WriteAsSource},
  };
}

std::vector<SourceNote> ExplainDescription(const DescriptionBlock& block, const Description& d,
                                           std::u16string_view units) {
  std::vector<SourceNote> notes;
  if (block.lineFeedLine != 0) {
    // The one cause of everything else that looks wrong: say only this.
    notes.push_back({block.lineFeedLine,
                     "the description holds a line feed (LF) that ends no line: lines end with "
                     "CR LF, so what follows it runs on in the same line, as in a source saved "
                     "with LF line ends",
                     SourceFix::WriteWithCrLf});
    return notes;
  }
  for (std::size_t k = 0; k < kDescriptionKeyCount; ++k) {
    const auto key = static_cast<DescriptionKey>(k);
    const DescriptionLine& misspelled = block.misspelledKey[k];
    // One correctly written line outweighs a misspelled one. A key line read as a rule line does
    // not set keySeen, so its key can be noted here and again below.
    if (block.keySeen[k]) continue;
    const bool refused = !d.convertible() && Needed(key);
    // The message of a maximum code length that does not read already says it is missing.
    const bool said = d.verdict == Verdict::InvalidNumber && key == DescriptionKey::MaxCodes;
    // A misspelled key is noted even when the source converts; a plainly absent one only when it
    // explains a refusal.
    if (misspelled.number != 0) {
      notes.push_back({misspelled.number,
                       MissingKeyText(key) + ": this line reads '" + Shown(misspelled) + "'"});
    } else if (refused && !said) {
      notes.push_back({0, MissingKeyText(key)});
    }
  }
  for (const RuleLineFromValue& rule : block.rulesFromValues) {
    notes.push_back({rule.line.number, Shown(rule.line) +
                                           " was read as a rule line because its value begins "
                                           "with '" +
                                           Utf8FromUtf16(rule.startsAs) + "', so it sets no " +
                                           KeyText(rule.key) + " value"});
  }
  if (!d.textLineFound) {
    const std::size_t start = block.textStart;
    // Reading an entry line takes at least two units, so with fewer left there is no line to point
    // to.
    if (units.size() < start + 2) {
      notes.push_back({0,
                       "no [Text] line begins before unit 400, and the description runs to the "
                       "end of the file: the table gets no entries"});
    } else {
      const std::size_t line = LineNumberAt(units, start);
      notes.push_back({line,
                       "no [Text] line begins before unit 400: the entries are read from "
                       "this line on (unit " +
                           std::to_string(start) +
                           ", the first line that begins at unit 400 or later)"});
    }
  }
  return notes;
}

}  // namespace mbgen
