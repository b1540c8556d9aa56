/*
 * Turns a phrase list into lines of phrase, tab and code, with an account of what was left out. A
 * line is cut to its phrase, checked as UTF-8, coded and, for a source, checked against what a
 * source can hold. A fault in the phrase drops the line, a fault in one code drops just that code.
 * Both go through one function, which keeps the total and the named reasons together.
 */
#include "interop/phrases/EncodePhrases.h"

#include <algorithm>

#include "base/MessageLimit.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/SourceLimits.h"

namespace mbgen {

EncodedPhrases EncodePhrases(std::string_view list, const PhraseCoder& coder,
                             std::optional<std::size_t> sourceMaxCodes) {
  EncodedPhrases result;
  MessageLimit limit;
  // The total grows even when the limit keeps the reason from being named. The limit reads the
  // text before it is moved away.
  auto skip = [&](std::size_t line, std::string why, const MessageKind& kind) {
    ++result.skippedCount;
    if (limit.count(kind, why)) result.skipped.push_back({line, std::move(why)});
  };
  ForEachLine(WithoutByteOrderMark(list), 1, [&](std::string_view line, std::size_t number) {
    // Without a tab, find gives npos and substr keeps the whole line; "ab<TAB>5" gives "ab".
    const std::string_view phrase = TrimBlanks(line.substr(0, line.find('\t')));
    if (phrase.empty()) return true;
    if (!IsValidUtf8(phrase)) {
      skip(number, "the line is no UTF-8 text", KindHere());
      return true;
    }
    const std::u16string units = Utf16FromUtf8(phrase);
    const auto found = coder.encode(units);
    if (const auto* fault = std::get_if<PhraseCoder::Fault>(&found)) {
      skip(number, "the phrase " + QuotedUtf8(phrase) + ": " + fault->reason, fault->kind);
      return true;
    }
    // Comes after the coding, so a phrase with both faults is reported with the coder's reason.
    if (sourceMaxCodes) {
      Loss kind{};
      std::string fault = SourceWordFault(units, kind);
      if (!fault.empty()) {
        skip(number, std::move(fault), KindHere(static_cast<unsigned>(kind)));
        return true;
      }
    }
    ++result.coded;
    for (const std::u16string& code : std::get<std::vector<std::u16string>>(found)) {
      // A code takes its units from the characters' codes, which a source may give a tab
      // or a line feed: such a code would break the line it is written on.
      if (std::any_of(code.begin(), code.end(), [](char16_t u) { return u < 0x20 || u == 0x7F; })) {
        skip(number,
             "the code " + Printable(code, kShownField) + " of " + QuotedUtf8(phrase) +
                 " holds a control character, which its line cannot carry",
             KindHere());
        continue;
      }
      // Lengths are in UTF-16 units; the phrase's other codes are still tried.
      if (sourceMaxCodes && code.size() > *sourceMaxCodes) {
        skip(number,
             "the code " + Printable(code, kShownField) + " of " + QuotedUtf8(phrase) +
                 " is longer than MaxCodes",
             KindHere());
        continue;
      }
      ++result.codes;
      result.text += phrase;
      result.text += '\t';
      result.text += Utf8FromUtf16(code);
      result.text += '\n';
      if (sourceMaxCodes) result.entries.push_back({units, code});
    }
    return true;
  });
  result.unnamed = limit.unnamed();
  return result;
}

}  // namespace mbgen
