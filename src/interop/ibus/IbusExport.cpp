#include "interop/ibus/IbusExport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>

#include "base/Error.h"
#include "base/LargeVector.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/ibus/IbusDatabaseWriter.h"
#include "interop/ibus/IbusRules.h"
#include "interop/ibus/IbusSettings.h"
#include "interop/phrases/FormationRule.h"

namespace mbgen {
namespace {

// A stable UUID for a name, so that exporting the same table twice gives the same text.
std::string UuidOf(std::string_view name) {
  auto hash = [&](std::uint64_t seed) {
    std::uint64_t h = seed;
    for (unsigned char c : name) {
      h ^= c;
      h *= 0x100000001B3ULL;
    }
    return h;
  };
  const std::uint64_t a = hash(0xCBF29CE484222325ULL);
  const std::uint64_t b = hash(0x84222325CBF29CE4ULL);
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                static_cast<unsigned>((b >> 48) & 0xFFF),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  return text;
}

// Whether Python's str.split() takes a character for a blank: ibus-table-createdb
// splits a BEGIN_GOUCI line so, and a phrase-building code of such a character is lost.
constexpr bool IsPythonBlank(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string* Find(Attributes& attributes, std::string_view name) {
  for (auto& [attribute, value] : attributes) {
    if (attribute == name) return &value;
  }
  return nullptr;
}

// The engine settings of the original, its errors named by its file.
IbusSettings SettingsOf(const std::string& path) {
  try {
    return ReadIbusSettings(path);
  } catch (const FileError&) {
    throw;
  } catch (const Error& e) {
    throw FileError(path, 0, e.what());
  }
}

// Whether the name a source gives is the original's as an import writes it: the same,
// or with its first letter in the other case (an import writes "cangjie5" as
// "Cangjie5", since a source reads a line beginning "ca" as a rule line).
bool SameName(std::string_view ours, std::string_view original) {
  if (ours == original) return true;
  if (ours.empty() || ours.size() != original.size() || ours.substr(1) != original.substr(1)) {
    return false;
  }
  return std::tolower(static_cast<unsigned char>(ours[0])) ==
         std::tolower(static_cast<unsigned char>(original[0]));
}

// The rules as a source gives them back after an import: the rule lines an import makes
// of them (those a rule line can say), in ibus's words.
std::string RulesThroughSource(const std::string& rules) {
  ImportReport unused;
  std::vector<std::u16string> lines;
  for (const std::string& line : RuleLinesFromIbusRules(rules, {}, unused)) {
    lines.push_back(Utf16FromUtf8(line));
  }
  return IbusRulesFromRuleLines(lines);
}

// The table's own definition, in the order the text writes it; with `settings`, the
// original's, the table's values over those it changed.
Attributes DefinitionOf(const TableContent& content, const ExportOptions& options,
                        const IbusSettings* settings, ImportReport& report) {
  std::string name = Utf8FromUtf16(content.name);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  const std::string trimmed(name.substr(0, name.find_last_not_of(' ') + 1));
  name = trimmed.substr(std::min(trimmed.find_first_not_of(' '), trimmed.size()));
  if (name.empty()) name = "mbgen";

  // Every unit of every code, so that ibus can type each code.
  auto [keys, longest] = CodeUnitsOf(content);
  for (const auto& [character, stem] : content.stems) keys.insert(stem.begin(), stem.end());
  for (const std::u16string& line : content.ruleLines) {
    if (const auto rule = ParseRuleLine(line)) longest = std::max(longest, rule->parts.size());
  }
  longest = std::max<std::size_t>(longest, 1);
  const std::string keyText = Utf8FromUtf16(std::u16string(keys.begin(), keys.end()));
  const std::string rules = IbusRulesFromRuleLines(content.ruleLines);

  Attributes ours = {{"uuid", UuidOf(name)},
                     {"serial_number", "1"},
                     {"name", name},
                     {"max_key_length", std::to_string(longest)},
                     {"valid_input_chars", keyText}};
  if (!rules.empty()) ours.emplace_back("rules", rules);
  ours.emplace_back("user_can_define_phrase",
                    rules.empty() && content.stems.empty() ? "FALSE" : "TRUE");
  ours.emplace_back("pinyin_mode", "FALSE");
  ours.emplace_back("suggestion_mode", "FALSE");
  ours.emplace_back("layout", "us");
  if (settings == nullptr) return ours;

  // The original's settings, each once (a later line wins, as ibus-table-createdb reads
  // them), at the place of its first.
  Attributes merged;
  for (const auto& [attribute, value] : settings->attributes) {
    if (std::string* earlier = Find(merged, attribute)) {
      *earlier = value;
    } else {
      merged.emplace_back(attribute, value);
    }
  }
  const Origin from{options.settingsFrom, 0, ""};
  if (std::string* original = Find(merged, "name");
      original != nullptr && !SameName(name, *original)) {
    report.warn(from, "the table's name " + QuotedUtf8(name) + " is not the original's " +
                          QuotedUtf8(*original) + ": the table's is written");
    *original = name;
  }
  if (std::string* original = Find(merged, "max_key_length")) {
    std::size_t value = 0;
    const auto [end, error] =
        std::from_chars(original->data(), original->data() + original->size(), value);
    // Widened only for a code longer than any of the original's.
    if (error != std::errc() || end != original->data() + original->size() ||
        (value < longest && settings->longestCode < longest)) {
      *original = std::to_string(longest);
    }
  }
  if (std::string* original = Find(merged, "valid_input_chars")) {
    // The original's keys, and after them those of the codes it lacks that no code of
    // the original used (keys are ASCII).
    for (const char key : keyText) {
      if (original->find(key) == std::string::npos &&
          settings->codeKeys.find(key) == std::string::npos) {
        *original += key;
      }
    }
  }
  if (std::string* original = Find(merged, "rules")) {
    if (RulesThroughSource(*original) != rules) {
      report.warn(from, "the table's rules are not the original's: the table's are written");
      *original = rules;
    }
  } else if (!rules.empty()) {
    merged.emplace_back("rules", rules);
  }
  for (auto& attribute : ours) {
    if (Find(merged, attribute.first) == nullptr) merged.push_back(std::move(attribute));
  }
  return merged;
}

// An attribute as a line of the text: ibus-table-createdb splits a definition line at
// its one "=", or at "==" when it has more; a value may hold one equals sign, never two,
// and no line end.
std::string Attribute(const std::string& name, const std::string& value) {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper + (value.find('=') == std::string::npos ? " = " : " == ") + value + "\n";
}

// The rows of the table that ibus keeps: the written entries, each word once at a code
// (ibus-table lists a word once at a code, however often the table gives it), their
// frequencies falling in the table's order. A row is its entry's number: its texts stay
// the content's until a row is written.
struct Rows {
  LargeVector<std::uint32_t> entryOf;          // the entry of each row, in order
  std::map<char16_t, std::size_t> firstEntry;  // of each written character: its entry
  std::size_t frequencyAbove = 0;              // a row's frequency: this less its entry
  std::int64_t frequency(std::size_t row) const {
    return static_cast<std::int64_t>(frequencyAbove - entryOf[row]);
  }
};

// A character's phrase-building code, and the entry it stands by.
struct Goucima {
  std::string character;
  std::string code;
  std::size_t entry = 0;
};

// The phrase-building codes ibus-table gets: the table's own of the characters written;
// where there are none, as ibus-table-createdb makes them for a text without any, each
// character's longest code, the first of equals.
std::vector<Goucima> GoucimaOf(const TableContent& content, const Rows& rows) {
  std::vector<Goucima> goucima;
  for (const auto& [character, stem] : content.stems) {
    const auto entry = rows.firstEntry.find(character);
    if (entry == rows.firstEntry.end()) continue;
    goucima.push_back(
        {Utf8FromUtf16(std::u16string(1, character)), Utf8FromUtf16(stem), entry->second});
  }
  if (!goucima.empty()) return goucima;
  std::map<std::string, Goucima> longest;
  std::string word;
  for (const std::uint32_t entry : rows.entryOf) {
    // A character is at most two units.
    if (content.entries.word(entry).size() > 2) continue;
    word = Utf8FromUtf16(content.entries.word(entry));
    if (word.empty() || EndOfUtf8Character(word, 0) != word.size()) continue;
    std::string code = Utf8FromUtf16(content.entries.code(entry));
    auto [at, fresh] = longest.try_emplace(word, Goucima{word, code, entry});
    if (!fresh && code.size() > at->second.code.size()) {
      at->second.code = std::move(code);
      at->second.entry = entry;
    }
  }
  for (auto& [character, code] : longest) goucima.push_back(std::move(code));
  return goucima;
}

// Whether a setting is TRUE, in any case.
bool IsOn(const Attributes& attributes, std::string_view name) {
  const auto at = std::find_if(attributes.begin(), attributes.end(),
                               [&](const auto& attribute) { return attribute.first == name; });
  if (at == attributes.end()) return false;
  std::string lower = at->second;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "true";
}

Rows RowsOf(const TableContent& content, const ExportOptions& options, ImportReport& report,
            bool database, std::size_t& written) {
  Rows rows;
  // Frequencies fall in the table's order, one for every entry, written or not.
  const std::size_t frequency = content.entries.size();
  rows.frequencyAbove = frequency;
  rows.entryOf.reserve(frequency);
  const std::vector<char> repeated = RepeatedEntries(content.entries);
  std::size_t repeats = 0;
  const auto ibusFault = [&](std::u16string_view word) {
    return !database && word == u"NOSYMBOL"
               ? std::string("the word NOSYMBOL, which ibus reads as no word")
               : std::string();
  };
  written = WriteEntryLines(
      content, options, report, ibusFault, [&](const ContentEntry& entry, std::size_t index) {
        if (repeated[index] != 0) {
          report.leaveOutWith(
              Loss::Repeated, EntryOrigin(options, entry),
              [&] {
                return "the word " + Quoted(entry.word) + " with the code " + Quoted(entry.code) +
                       " again: ibus-table lists a word once at a code";
              },
              Utf8FromUtf16(entry.word), Utf8FromUtf16(entry.code));
          ++repeats;
          return;
        }
        rows.entryOf.push_back(static_cast<std::uint32_t>(index));
        if (entry.word.size() == 1) rows.firstEntry.emplace(entry.word[0], index);
      });
  written -= repeats;
  return rows;
}

}  // namespace

ExportedText ExportIbus(const TableContent& content, const ExportOptions& options,
                        ImportReport& report) {
  const Origin head{options.input, 0, "the description"};
  std::optional<IbusSettings> settings;
  if (!options.settingsFrom.empty()) settings = SettingsOf(options.settingsFrom);
  Attributes definition = DefinitionOf(content, options, settings ? &*settings : nullptr, report);

  ExportedText result;
  std::string& out = result.text;
  out += "### An ibus-table source, written by mbgen\n";
  out += "SCIM_Generic_Table_Phrase_Library_TEXT\nVERSION_1_0\n\nBEGIN_DEFINITION\n";
  std::vector<std::pair<std::string, std::string>> prompts;
  for (auto& [attribute, value] : definition) {
    if (attribute == "char_prompts") {
      if (!CharPromptsOfRepr(value, prompts)) {
        report.warn({options.settingsFrom, 0, ""},
                    "the char prompts are no Python dict of strings; they are not written");
      }
      continue;
    }
    if (attribute == "name" && std::count(value.begin(), value.end(), '=') > 1) {
      std::erase(value, '=');
      report.warn(head,
                  "ibus-table-createdb takes at most one = in a value; the name is "
                  "written without its equals signs");
    }
    const bool blank =
        attribute.empty() || attribute.find_first_of(" \t=\r\n") != std::string::npos;
    if (blank || std::count(value.begin(), value.end(), '=') > 1 ||
        value.find_first_of("\r\n") != std::string::npos ||
        (value.find('=') != std::string::npos && value.find("==") != std::string::npos)) {
      report.warn({options.settingsFrom, 0, ""},
                  "the setting " + QuotedUtf8(attribute) +
                      " cannot stand on a line of the text ibus-table-createdb reads; it is "
                      "not written (a .db holds it)");
      continue;
    }
    out += Attribute(attribute, value);
  }
  out += "END_DEFINITION\n\n";
  if (!prompts.empty()) {
    out += "BEGIN_CHAR_PROMPTS_DEFINITION\n";
    for (const auto& [character, prompt] : prompts) {
      const auto blank = [](const std::string& text) {
        return text.empty() || text.find_first_of(" \t\r\n\v\f") != std::string::npos ||
               text.find("\xE3\x80\x80") != std::string::npos;
      };
      if (blank(character) || blank(prompt)) {
        report.warn({options.settingsFrom, 0, ""},
                    "the char prompt of " + QuotedUtf8(character) +
                        " holds a blank, which the text cannot carry; it is not written");
        continue;
      }
      out += character + " " + prompt + "\n";
    }
    out += "END_CHAR_PROMPTS_DEFINITION\n\n";
  }
  out += "BEGIN_TABLE\n";
  const Rows rows = RowsOf(content, options, report, false, result.entries);
  // Two tabs, a frequency of at most 20 digits and a line end a row besides its texts;
  // after them, a tab and a line end a phrase-building code.
  const bool gouci = IsOn(definition, "user_can_define_phrase");
  out.reserve(out.size() + EntryLinesRoom(content, 23) +
              (gouci ? CharacterLinesRoom(content, 2) : 0) + 64);
  for (std::size_t row = 0; row < rows.entryOf.size(); ++row) {
    const std::uint32_t entry = rows.entryOf[row];
    AppendUtf8(out, content.entries.code(entry));
    out += '\t';
    AppendUtf8(out, content.entries.word(entry));
    out += '\t';
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, rows.frequency(row));
    out.append(digits, written.ptr);
    out += '\n';
  }
  out += "END_TABLE\n";
  if (gouci) {
    // Written, not left to ibus-table-createdb, which stops on a character it splits as
    // a blank when it makes them itself.
    out += "\nBEGIN_GOUCI\n";
    for (const Goucima& goucima : GoucimaOf(content, rows)) {
      const char16_t character = content.entries[goucima.entry].word[0];
      if (IsPythonBlank(character)) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "U+%04X", static_cast<unsigned>(character));
        report.leaveOut(Loss::StemNoEntry, EntryOrigin(options, content.entries[goucima.entry]),
                        std::string("the phrase-building code of ") + unit +
                            ": ibus-table-createdb reads that character as a blank (a .db "
                            "holds it)");
        continue;
      }
      out += goucima.character;
      out += '\t';
      out += goucima.code;
      out += '\n';
    }
    out += "END_GOUCI\n";
  }
  return result;
}

ExportedText ExportIbusDatabase(const TableContent& content, const ExportOptions& options,
                                ImportReport& report) {
  std::optional<IbusSettings> settings;
  if (!options.settingsFrom.empty()) settings = SettingsOf(options.settingsFrom);
  IbusDatabaseRows database;
  database.attributes = DefinitionOf(content, options, settings ? &*settings : nullptr, report);
  if (!settings) database.attributes.emplace_back("char_prompts", "{}");
  ExportedText result;
  Rows rows = RowsOf(content, options, report, true, result.entries);

  const auto on = [&](std::string_view attribute) { return IsOn(database.attributes, attribute); };
  if (on("user_can_define_phrase")) {
    for (Goucima& goucima : GoucimaOf(content, rows)) {
      database.goucima.emplace_back(std::move(goucima.character), std::move(goucima.code));
    }
  }
  const Origin from{options.settingsFrom, 0, ""};
  if (on("pinyin_mode")) {
    if (settings && settings->fromDatabase) {
      database.pinyin = std::move(settings->pinyin);
    } else {
      report.warn(from,
                  "PINYIN_MODE is TRUE, but the pinyin rows are not written: "
                  "ibus-table-createdb takes them from its own pinyin source, and a database "
                  "given as the original would hold them");
    }
  }
  if (on("suggestion_mode")) {
    if (settings && settings->fromDatabase) {
      database.suggestions = std::move(settings->suggestions);
    } else {
      report.warn(from,
                  "SUGGESTION_MODE is TRUE, but the suggestion rows are not written: "
                  "ibus-table-createdb takes them from its own phrase source, and a database "
                  "given as the original would hold them");
    }
  }
  database.phrases.reserve(rows.entryOf.size());
  for (std::size_t row = 0; row < rows.entryOf.size(); ++row) {
    const std::uint32_t entry = rows.entryOf[row];
    database.phrases.push_back({Utf8FromUtf16(content.entries.code(entry)),
                                Utf8FromUtf16(content.entries.word(entry)), rows.frequency(row)});
  }
  result.text = IbusDatabaseBytes(database);
  return result;
}

}  // namespace mbgen
