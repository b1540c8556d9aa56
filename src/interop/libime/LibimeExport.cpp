#include "interop/libime/LibimeExport.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/libime/LibimeLibrary.h"
#include "interop/phrases/FormationRule.h"

namespace mbgen {
namespace {

// The ConstructPhrase character: one that no code holds. '|' is no code unit at all.
char ConstructCharacter(const std::set<char16_t>& keys) {
  return keys.contains(u'^') ? '|' : '^';
}

// A noncharacter (U+FDD0..U+FDEF, U+xxFFFE, U+xxFFFF), which libime takes for no valid
// character: the first in the text, or none.
std::optional<char32_t> Noncharacter(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return c;
  }
  return std::nullopt;
}

std::string CodePointName(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t v = c; v != 0 || digits.size() < 4; v >>= 4)
    digits.insert(digits.begin(), kHex[v & 15]);
  return "U+" + digits;
}

// Why libime did not keep an entry it was given.
std::string WhyNotKept(const ContentEntry& entry, bool again) {
  if (const auto c = Noncharacter(entry.word)) {
    return "the word " + Quoted(entry.word) + " holds the noncharacter " + CodePointName(*c) +
           ", which libime does not keep";
  }
  if (const auto c = Noncharacter(entry.code)) {
    return "the code " + Quoted(entry.code) + " holds the noncharacter " + CodePointName(*c) +
           ", which libime does not keep";
  }
  if (again) {
    return "the word " + Quoted(entry.word) + " with the code " + Quoted(entry.code) +
           " is there before: libime keeps it once";
  }
  return "libime does not keep the word " + Quoted(entry.word) + " with the code " +
         Quoted(entry.code);
}

}  // namespace

ExportedText ExportLibime(const TableContent& content, const ExportOptions& options,
                          ImportReport& report, bool binary) {
  const Origin rulesAt{options.input, 0, "rules"};
  auto [keys, longest] = CodeUnitsOf(content);
  for (const auto& [character, stem] : content.stems) {
    keys.insert(stem.begin(), stem.end());
    longest = std::max(longest, stem.size());
  }
  std::vector<std::string> rules;
  for (const std::u16string& line : content.ruleLines) {
    const auto rule = ParseRuleLine(line);
    const std::string text = Utf8FromUtf16(line);
    if (!rule) {
      report.warn(rulesAt, "the rule " + text + " is no rule; left out");
      continue;
    }
    const bool zero = rule->length == 0 ||
                      std::any_of(rule->parts.begin(), rule->parts.end(), [](const RulePart& p) {
                        return p.character == 0 || p.unit == 0;
                      });
    if (zero) {
      report.warn(rulesAt, "the rule " + text + " is left out: libime takes no 0 in a rule");
      continue;
    }
    longest = std::max(longest, rule->parts.size());
    rules.push_back(RuleLineText(*rule).substr(1));  // ce2=... is libime's e2=...
  }
  const std::size_t length = std::max<std::size_t>(longest, 1);
  std::erase_if(rules, [&](const std::string& rule) {
    if (LibimeTakesRule(rule, static_cast<unsigned>(length))) return false;
    report.warn(rulesAt, "the rule c" + rule + " is left out: libime does not take it");
    return true;
  });
  const char construct = ConstructCharacter(keys);
  // libime keeps a character's phrase-building code only in a table with rules: without
  // them, such codes are not written, and said.
  const bool writeStems = !content.stems.empty() && !rules.empty();

  ExportedText result;
  std::string& out = result.text;
  out += "KeyCode=" + Utf8FromUtf16(std::u16string(keys.begin(), keys.end())) + "\n";
  out += "Length=" + std::to_string(length) + "\n";
  if (writeStems) out += std::string("ConstructPhrase=") + construct + "\n";
  if (!rules.empty()) {
    out += "[Rule]\n";
    for (const std::string& rule : rules) out += rule + "\n";
  }
  out += "[Data]\n";
  // Which entries are written: a bit each, where their numbers would take four bytes.
  std::vector<bool> written(content.entries.size(), false);
  // A blank and a line end a line; after them, with stems, a line of each character's.
  out.reserve(out.size() + EntryLinesRoom(content, 2) +
              (writeStems ? CharacterLinesRoom(content, 3) : 0) + 64);
  const auto noOtherFault = [](std::u16string_view) { return std::string(); };
  result.entries = WriteEntryLines(content, options, report, noOtherFault,
                                   [&](const ContentEntry& entry, std::size_t index) {
                                     AppendUtf8(out, entry.code);
                                     out += ' ';
                                     AppendUtf8(out, entry.word);
                                     out += '\n';
                                     written[index] = true;
                                   });
  // Each character's longest code, the first of the longest: without rules the one its
  // import gives it again, so that only another code is lost; with them the one libime
  // builds phrases from where no ^ line says otherwise, which a table that has ^ lines
  // must say for every character.
  std::map<char16_t, std::u16string_view> longestCode;
  for (std::size_t index = 0; index < written.size(); ++index) {
    if (!written[index]) continue;
    const ContentEntry entry = content.entries[index];
    if (entry.word.size() != 1) continue;
    const auto [it, first] = longestCode.try_emplace(entry.word[0], entry.code);
    if (!first && entry.code.size() > it->second.size()) it->second = entry.code;
  }
  std::vector<std::pair<char16_t, std::u16string_view>> stemsWritten;
  if (writeStems) {
    for (const auto& [character, longestOfIt] : longestCode) {
      const auto stem = content.stems.find(character);
      const std::u16string_view code =
          stem == content.stems.end() ? longestOfIt : std::u16string_view(stem->second);
      out += construct;
      out += Utf8FromUtf16(code) + " " + Utf8FromUtf16(std::u16string(1, character)) + "\n";
      stemsWritten.emplace_back(character, code);
    }
  } else {
    for (const auto& [character, stem] : content.stems) {
      const auto it = longestCode.find(character);
      if (it == longestCode.end() || it->second == stem) continue;
      report.leaveOut(Loss::StemNotKeptByPeer, rulesAt,
                      "the phrase-building code " + Quoted(stem) + " of " +
                          Quoted(std::u16string(1, character)) +
                          ": libime keeps phrase-building codes only in a table with rules",
                      Utf8FromUtf16(std::u16string(1, character)), Utf8FromUtf16(stem));
    }
  }

  // An entry that is there before is one whose word and code an earlier one has; which of
  // the entries are written depends on the word alone, so an earlier one is written too.
  // Found before libime reads the text, so that the order it sorts is not held beside
  // libime's table.
  const std::vector<char> repeated = RepeatedEntries(content.entries);
  // What libime keeps of it: the count says what fcitx5 will show.
  const LibimeTable table = LibimeTable::FromText(out);
  std::string codeText;
  std::string wordText;
  for (std::size_t index = 0; index < written.size(); ++index) {
    if (!written[index]) continue;
    const ContentEntry entry = content.entries[index];
    codeText.clear();
    AppendUtf8(codeText, entry.code);
    wordText.clear();
    AppendUtf8(wordText, entry.word);
    const bool again = repeated[index] != 0;
    if (!again && table.keeps(codeText, wordText)) continue;
    report.leaveOut(Loss::NotKeptByPeer, EntryOrigin(options, entry), WhyNotKept(entry, again),
                    wordText, codeText);
    --result.entries;
  }
  for (const auto& [character, stem] : stemsWritten) {
    const std::string word = Utf8FromUtf16(std::u16string(1, character));
    if (table.phraseCode(word) == Utf8FromUtf16(stem)) continue;
    report.leaveOut(Loss::StemNotKeptByPeer, rulesAt,
                    "libime does not keep the phrase-building code " + Quoted(stem) + " of " +
                        Quoted(std::u16string(1, character)),
                    word, Utf8FromUtf16(stem));
  }
  if (binary) out = table.binary();
  return result;
}

}  // namespace mbgen
