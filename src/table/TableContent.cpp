#include "table/TableContent.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "base/Error.h"
#include "base/Utf16.h"
#include "format/BucketOfCode.h"
#include "format/CodeTableLayout.h"
#include "format/Limits.h"
#include "format/RuleLineFromRecord.h"
#include "source/Description.h"
#include "source/EntryLines.h"
#include "source/FailedCheckText.h"
#include "source/FormationText.h"
#include "source/ReadDescription.h"
#include "table/LookupCode.h"

namespace mbgen {

TableContent ContentFromSource(std::u16string_view units, const std::string& path,
                               EntriesKept kept) {
  const Description d = ReadDescriptionFromUnits(units, path);
  if (!d.convertible()) {
    std::string reason = d.message;
    for (const FailedCheck& check : d.failedChecks) reason += "; " + DescribeFailedCheck(check);
    throw Error("the source is not convertible: " + reason);
  }
  TableContent content;
  content.name = d.name;
  const TSourceSettings& s = d.settings;
  for (std::size_t i = 1; i <= s.KeyCount; ++i) content.keys += s.KeyChars[i];
  content.maxCodes = s.MaxCodes;
  content.wildcard = d.wildcardText.empty() ? 0 : d.wildcardText[0];
  content.ruleLines = d.ruleLines;
  // What the lines write over each character's formation code, by its unit: a source of
  // millions of lines writes one for every single character, too often for a tree.
  std::vector<std::u16string> formation(0x10000);
  // Room for an entry a line and for the units of the text, made once: a list of millions
  // that grows by doubling holds the old and the new list at once, the largest cost of
  // reading a large source. What no entry fills of it costs nothing.
  const std::size_t textStart = std::min<std::size_t>(
      static_cast<std::size_t>(std::max<std::int32_t>(d.settings.TextStart, 0)), units.size());
  content.entries.reserve(
      static_cast<std::size_t>(std::count(units.begin() + textStart, units.end(), u'\n')) + 1,
      std::min(units.size() - textStart, ContentEntries::kMaxUnits));
  ReadEntryLines(units, static_cast<std::size_t>(d.settings.TextStart), [&](const EntryLine& line) {
    if (line.wordLength == 0 || !line.codeBegun || line.codeLength == 0) return true;
    if (line.wordLength > layout::kMaxStoredUnits || line.codeLength > layout::kMaxStoredUnits) {
      throw LineError(line.number, "the entry is longer than a table can hold");
    }
    if (layout::BucketOfCode(s.KeyIndexMap, s.KeyCount, line.code).fault !=
        layout::KeyFault::None) {
      throw LineError(line.number, "a key error: a compile stops here");
    }
    if (kept == EntriesKept::All || DecodeUtf16(line.word, 0).length == line.word.size()) {
      content.entries.add(line.word, line.code, line.number);
    }
    if (line.word.size() == 1 && line.spaceSeen && !line.secondCode.empty() &&
        layout::CharSlot(line.word[0]) != 0 && s.MaxCodes != 0) {
      content.stems[line.word[0]] = std::u16string(line.secondCode.substr(0, s.MaxCodes));
    }
    if (line.wordLength == 1 && layout::CharSlot(line.word[0]) != 0) {
      WriteFormationText(formation[line.word[0]],
                         FormationText(line.code, line.spaceSeen, line.secondCode, s.MaxCodes));
    }
    return true;
  });
  // As a table reads them: the units after the last one written are no part of the code.
  for (std::size_t unit = 0; unit < formation.size(); ++unit) {
    std::u16string& code = formation[unit];
    while (!code.empty() && code.back() == 0) code.pop_back();
    if (!code.empty()) {
      content.formationCodes.emplace_hint(content.formationCodes.end(), static_cast<char16_t>(unit),
                                          std::move(code));
    }
  }
  return content;
}

TableContent ContentFromCodeTable(const CodeTableReader& table, bool withStems) {
  if (!table.head()) throw Error("the file holds no header");
  const CodeTableHead& h = *table.head();
  TableContent content;
  // The units of the entries are counted first: their room is then made once, exactly.
  std::size_t units = 0;
  table.forEachEntry([&](const CodeTableEntry& e) {
    units += e.word.size() + e.code.size();
    return true;
  });
  content.entries.reserve(h.EntryCount, std::min(units, ContentEntries::kMaxUnits));
  content.name = h.name();
  for (std::uint32_t i = 1; i <= h.KeyCount; ++i) content.keys += static_cast<char16_t>(h.Keys[i]);
  content.maxCodes = h.MaxCodes;
  content.wildcard = h.WildChar;
  for (std::uint32_t i = 1; i <= h.RuleCount; ++i) {
    const auto line = RuleLineFromRecord(table.ruleRecord(i));
    if (const auto* fault = std::get_if<RuleRecordFault>(&line)) {
      throw Error("rule record " + std::to_string(i) + " is no rule line: " + fault->reason);
    }
    content.ruleLines.push_back(std::get<std::u16string>(line));
  }
  // Each character is looked up once, by its unit: a table's millions of entries ask often.
  std::vector<bool> asked(withStems ? 0x10000 : 0, false);
  table.forEachEntry([&](const CodeTableEntry& e) {
    content.entries.add(e.word, e.code);
    if (withStems && e.word.size() == 1 && !asked[e.word[0]]) {
      asked[e.word[0]] = true;
      if (const auto stored = StoredFormationCode(table, e.word[0]); stored && !stored->empty()) {
        content.stems.emplace(e.word[0], *stored);
      }
    }
    return true;
  });
  content.formationCodes = content.stems;
  return content;
}

}  // namespace mbgen
