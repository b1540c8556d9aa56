#include "interop/ibus/IbusExport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "base/Utf16.h"
#include "interop/ibus/IbusRules.h"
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

// ibus-table-createdb splits a definition line at its one "=", or at "==" when it has
// more: a value may hold one equals sign, never two.
std::string Attribute(const std::string& name, const std::string& value) {
  return name + (value.find('=') == std::string::npos ? " = " : " == ") + value + "\n";
}

// Python's str.split() takes this character of a slot range for a blank.
constexpr char16_t kIdeographicSpace = 0x3000;

}  // namespace

ExportedText ExportIbus(const TableContent& content, const ExportOptions& options,
                        ImportReport& report) {
  const Origin head{options.input, 0, "the description"};
  std::string name = Utf8FromUtf16(content.name);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  if (std::count(name.begin(), name.end(), '=') > 1) {
    std::erase(name, '=');
    report.warn(head,
                "ibus-table-createdb takes at most one = in a value; the name is "
                "written without its equals signs");
  }
  const std::string trimmed(name.substr(0, name.find_last_not_of(' ') + 1));
  name = trimmed.substr(std::min(trimmed.find_first_not_of(' '), trimmed.size()));
  if (name.empty()) name = "mbgen";

  // Every unit of every code, so that ibus can type each code.
  std::set<char16_t> keys(content.keys.begin(), content.keys.end());
  std::size_t longest = 0;
  for (const ContentEntry& e : content.entries) {
    keys.insert(e.code.begin(), e.code.end());
    longest = std::max(longest, e.code.size());
  }
  for (const auto& [character, stem] : content.stems) keys.insert(stem.begin(), stem.end());
  for (const std::u16string& line : content.ruleLines) {
    if (const auto rule = ParseRuleLine(line)) longest = std::max(longest, rule->parts.size());
  }
  std::u16string keyText(keys.begin(), keys.end());

  ExportedText result;
  std::string& out = result.text;
  out += "### An ibus-table source, written by mbgen\n";
  out += "SCIM_Generic_Table_Phrase_Library_TEXT\nVERSION_1_0\n\nBEGIN_DEFINITION\n";
  out += Attribute("UUID", UuidOf(name));
  out += Attribute("SERIAL_NUMBER", "1");
  out += Attribute("NAME", name);
  out += Attribute("MAX_KEY_LENGTH", std::to_string(std::max<std::size_t>(longest, 1)));
  out += Attribute("VALID_INPUT_CHARS", Utf8FromUtf16(keyText));
  const std::string rules = IbusRulesFromRuleLines(content.ruleLines);
  if (!rules.empty()) out += Attribute("RULES", rules);
  out += Attribute("USER_CAN_DEFINE_PHRASE",
                   rules.empty() && content.stems.empty() ? "FALSE" : "TRUE");
  out += Attribute("PINYIN_MODE", "FALSE");
  out += Attribute("SUGGESTION_MODE", "FALSE");
  out += Attribute("LAYOUT", "us");
  out += "END_DEFINITION\n\nBEGIN_TABLE\n";
  // Frequencies fall in the table's order, one for every entry, written or not.
  const std::size_t frequency = content.entries.size();
  std::set<char16_t> written;
  const auto ibusFault = [](std::u16string_view word) {
    return word == u"NOSYMBOL" ? std::string("the word NOSYMBOL, which ibus reads as no word")
                               : std::string();
  };
  result.entries = WriteEntryLines(content, options, report, ibusFault,
                                   [&](const ContentEntry& entry, std::size_t index) {
                                     out += Utf8FromUtf16(entry.code);
                                     out += '\t';
                                     out += Utf8FromUtf16(entry.word);
                                     out += '\t';
                                     out += std::to_string(frequency - index);
                                     out += '\n';
                                     if (entry.word.size() == 1) written.insert(entry.word[0]);
                                   });
  out += "END_TABLE\n";
  if (!content.stems.empty()) {
    out += "\nBEGIN_GOUCI\n";
    for (const auto& [character, stem] : content.stems) {
      if (!written.contains(character)) continue;
      if (character == kIdeographicSpace) {
        report.leaveOut(Loss::StemNoEntry, head,
                        "the phrase-building code of U+3000: ibus-table-createdb reads that "
                        "character as a blank");
        continue;
      }
      out += Utf8FromUtf16(std::u16string(1, character));
      out += '\t';
      out += Utf8FromUtf16(stem);
      out += '\n';
    }
    out += "END_GOUCI\n";
  }
  return result;
}

}  // namespace mbgen
