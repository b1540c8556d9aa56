#include "interop/libime/LibimeExport.h"

#include <algorithm>
#include <set>

#include "base/Utf16.h"
#include "interop/phrases/FormationRule.h"

namespace mbgen {
namespace {

// The ConstructPhrase character: one that no code holds. '|' is no code unit at all.
char ConstructCharacter(const std::set<char16_t>& keys) {
  return keys.contains(u'^') ? '|' : '^';
}

}  // namespace

ExportedText ExportLibime(const TableContent& content, const ExportOptions& options,
                          ImportReport& report) {
  const Origin rulesAt{options.input, 0, "rules"};
  std::set<char16_t> keys(content.keys.begin(), content.keys.end());
  std::size_t longest = 0;
  for (const ContentEntry& e : content.entries) {
    keys.insert(e.code.begin(), e.code.end());
    longest = std::max(longest, e.code.size());
  }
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
  const char construct = ConstructCharacter(keys);

  ExportedText result;
  std::string& out = result.text;
  out += "KeyCode=" + Utf8FromUtf16(std::u16string(keys.begin(), keys.end())) + "\n";
  out += "Length=" + std::to_string(std::max<std::size_t>(longest, 1)) + "\n";
  if (!content.stems.empty()) out += std::string("ConstructPhrase=") + construct + "\n";
  if (!rules.empty()) {
    out += "[Rule]\n";
    for (const std::string& rule : rules) out += rule + "\n";
  }
  out += "[Data]\n";
  std::set<char16_t> written;
  const auto noOtherFault = [](std::u16string_view) { return std::string(); };
  result.entries = WriteEntryLines(content, options, report, noOtherFault,
                                   [&](const ContentEntry& entry, std::size_t) {
                                     out += Utf8FromUtf16(entry.code);
                                     out += ' ';
                                     out += Utf8FromUtf16(entry.word);
                                     out += '\n';
                                     if (entry.word.size() == 1) written.insert(entry.word[0]);
                                   });
  for (const auto& [character, stem] : content.stems) {
    if (!written.contains(character)) continue;
    out += construct;
    out += Utf8FromUtf16(stem) + " " + Utf8FromUtf16(std::u16string(1, character)) + "\n";
  }
  return result;
}

}  // namespace mbgen
