/*
 * Codes a list of phrases, one a line, into lines of phrase, tab and code, and gathers the same
 * pairs as entries. A phrase has to be valid UTF-8, be accepted by the coder and, when
 * sourceMaxCodes is given, fit a source; the first failure is noted in skipped with its line
 * number. Blank lines pass without a note.
 */
#include "interop/EncodePhrases.h"

#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/SourceLimits.h"

namespace mbgen {

EncodedPhrases EncodePhrases(std::string_view list, const PhraseCoder& coder,
                             std::optional<std::size_t> sourceMaxCodes) {
  EncodedPhrases result;
  auto skip = [&](std::size_t line, std::string why) {
    result.skipped.push_back({line, std::move(why)});
  };
  ForEachLine(WithoutByteOrderMark(list), 1, [&](std::string_view line, std::size_t number) {
    // Without a tab, find gives npos and substr takes the whole line.
    const std::string_view phrase = TrimBlanks(line.substr(0, line.find('\t')));
    if (phrase.empty()) return true;
    if (!IsValidUtf8(phrase)) {
      skip(number, "the line is no UTF-8 text");
      return true;
    }
    const std::u16string units = Utf16FromUtf8(phrase);
    const auto found = coder.encode(units);
    if (const auto* why = std::get_if<std::string>(&found)) {
      skip(number, "the phrase " + QuotedUtf8(phrase) + ": " + *why);
      return true;
    }
    if (sourceMaxCodes) {
      Loss kind{};
      std::string fault = SourceWordFault(units, kind);
      if (!fault.empty()) {
        skip(number, std::move(fault));
        return true;
      }
    }
    // Counted before the codes are measured, so a phrase whose codes are all too long still
    // counts.
    ++result.coded;
    for (const std::u16string& code : std::get<std::vector<std::u16string>>(found)) {
      if (sourceMaxCodes && code.size() > *sourceMaxCodes) {
        skip(number, "the code " + Utf8FromUtf16(code) + " of " + QuotedUtf8(phrase) +
                         " is longer than MaxCodes");
        continue;
      }
      ++result.codes;
      result.text += phrase;
      result.text += '\t';
      result.text += Utf8FromUtf16(code);
      result.text += '\n';
      result.entries.push_back({units, code});
    }
    return true;
  });
  return result;
}

}  // namespace mbgen
