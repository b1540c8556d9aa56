/*
 * Turns a table into the text of a rime dictionary: a YAML head, then one tab-separated line for
 * an entry. ExportRime first reads the head of an original dictionary when the options name one,
 * and passes its settings into the new head, except the keys the export writes itself. EmitRules
 * joins the table's rule lines with the original's encoder settings, and UpperEnd takes from there
 * a range end that a rule line cannot hold. The two name functions stand apart from this:
 * RimeNameOfFile cuts the name from a file name and lets RimeNameFault judge it.
 */
#include "interop/rime/RimeExport.h"

#include <yaml-cpp/yaml.h>

#include <set>
#include <variant>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/Printable.h"
#include "base/SourceUnits.h"
#include "base/TextLines.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/phrases/FormationRule.h"
#include "interop/rime/RimeFormula.h"

namespace mbgen {
namespace {

// The upper end of length_in_range for a rule of N or more characters.
constexpr int kLongestPhrase = 32;

// The upper end of a rule of `length` or more characters: the original's, where its
// encoder has a rule of that range's start and formula (a rule line cannot say it), else
// kLongestPhrase.
int UpperEnd(int length, const std::string& formula, const YAML::Node& encoder) {
  // The larger of the two keeps the range from running backwards: length 4 gives 4 to 32, length
  // 40 gives 40 to 40.
  int upper = std::max(length, kLongestPhrase);
  const YAML::Node rules = encoder && encoder.IsMap() ? encoder["rules"] : YAML::Node();
  if (!rules || !rules.IsSequence()) return upper;
  // The search does not stop at a match, so of several rules with the same start and formula the
  // last one sets the end.
  for (const YAML::Node& rule : rules) {
    if (!rule.IsMap()) continue;
    const YAML::Node range = rule["length_in_range"];
    const YAML::Node said = rule["formula"];
    if (!range || !range.IsSequence() || range.size() != 2 || !said || !said.IsScalar() ||
        said.Scalar() != formula || !range[0].IsScalar() || !range[1].IsScalar()) {
      continue;
    }
    // as<int> throws on a scalar that is no integer; such a rule is passed over and the end found
    // so far stays.
    try {
      const int from = range[0].as<int>();
      const int to = range[1].as<int>();
      if (from == length && to >= length) upper = to;
    } catch (const YAML::Exception&) {
    }
  }
  return upper;
}

// The encoder: the rules of the rule lines rime can say, and beside them what the
// original's encoder sets (exclude_patterns, tail_anchor); the original's rules too
// where the table has none.
void EmitRules(YAML::Emitter& out, const TableContent& content, const ExportOptions& options,
               ImportReport& report, const YAML::Node& original) {
  struct Said {
    FormationRule rule;
    std::string formula;
  };
  // Collected before anything is written, because whether a new encoder mapping is needed depends
  // on at least one rule being left.
  std::vector<Said> rules;
  for (const std::u16string& line : content.ruleLines) {
    const std::string text = Utf8FromUtf16(line);
    const auto rule = ParseRuleLine(line);
    if (!rule) {
      report.warn({options.input, 0, "rules"}, "the rule " + text + " is no rule; left out");
      continue;
    }
    // The result holds the formula at index 0 or the reason there is none at index 1.
    auto formula = RimeFormulaFromRule(*rule);
    if (formula.index() == 1) {
      report.warn({options.input, 0, "rules"},
                  "the rule " + text + " is left out: " + std::get<1>(formula));
      continue;
    }
    if (rule->length < 1) {
      report.warn({options.input, 0, "rules"},
                  "the rule " + text + " is left out: rime has no phrases of length 0");
      continue;
    }
    rules.push_back({*rule, std::get<0>(formula)});
  }
  const YAML::Node encoder = original.IsMap() ? original["encoder"] : YAML::Node();
  // With no rule of its own to write, the export passes on the original's encoder whole, its rules
  // included; without an original encoder the key is not written.
  if (rules.empty()) {
    if (encoder) out << YAML::Key << "encoder" << YAML::Value << encoder;
    return;
  }
  out << YAML::Key << "encoder" << YAML::Value << YAML::BeginMap;
  if (encoder && encoder.IsMap()) {
    for (auto it = encoder.begin(); it != encoder.end(); ++it) {
      // The rules are written below from the table; copied here too, the key would stand twice in
      // one mapping.
      if (it->first.IsScalar() && it->first.Scalar() == "rules") continue;
      out << YAML::Key << it->first << YAML::Value << it->second;
    }
  }
  out << YAML::Key << "rules" << YAML::Value << YAML::BeginSeq;
  for (const Said& said : rules) {
    out << YAML::BeginMap;
    if (said.rule.orMore) {
      // Flow applies to the next sequence only, so the range is written on one line, such as [4,
      // 32].
      out << YAML::Key << "length_in_range" << YAML::Value << YAML::Flow << YAML::BeginSeq
          << said.rule.length << UpperEnd(said.rule.length, said.formula, encoder) << YAML::EndSeq;
    } else {
      out << YAML::Key << "length_equal" << YAML::Value << said.rule.length;
    }
    out << YAML::Key << "formula" << YAML::Value << YAML::DoubleQuoted << said.formula;
    out << YAML::EndMap;
  }
  out << YAML::EndSeq << YAML::EndMap;
}

// The head of the original dictionary whose settings an export keeps: the YAML before
// the line "...". Throws Error when it cannot be read.
YAML::Node OriginalHead(const std::string& path) {
  // The bytes must outlive the loop: text and line are views into them.
  const std::string bytes = InputFile::Open(path).readAll();
  const std::string_view text = WithoutByteOrderMark(bytes);
  TextLines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    // The second test refuses blanks before the dots, which the trimmed comparison alone would let
    // pass.
    if (TrimBlanks(line) == "..." && line.starts_with("...")) {
      // The head ends where this line begins, found as the distance of the two views into the same
      // bytes.
      const std::string head(text.substr(0, static_cast<std::size_t>(line.data() - text.data())));
      if (!IsValidUtf8(head)) throw Error("its head is no UTF-8 text");
      try {
        YAML::Node node = YAML::Load(head);
        if (!node.IsMap()) throw Error("its head is no YAML mapping");
        return node;
      } catch (const YAML::Exception& e) {
        throw Error("its head is no YAML: " + Printable(std::string_view(e.msg), kShownField));
      }
    }
  }
  throw Error("no line '...' ends a YAML head: it is no rime dictionary");
}

// The keys an export writes of its own: the lines are the table's.
bool ExportsItsOwn(const std::string& key) {
  // The loop that copies the original's settings skips these, or they would be written twice. The
  // original's version and encoder still get through, by ExportRime and EmitRules.
  return key == "name" || key == "version" || key == "sort" || key == "columns" ||
         key == "import_tables" || key == "encoder";
}

constexpr std::string_view kDictionarySuffix = ".dict.yaml";
// The longest file name most file systems take, in bytes.
constexpr std::size_t kLongestFileName = 255;

}  // namespace

std::string RimeNameFault(std::string_view name) {
  if (name.empty()) return "the name is empty";
  // front() needs at least one character, so the test for an empty name has to come first.
  if (name == "." || name == ".." || name.front() == '.') {
    return "the name begins with a dot, which makes a hidden file or a folder";
  }
  for (char c : name) {
    if (c == '/') return "the name holds a slash, which would name another folder";
    // Where char is signed, the bytes of a character beyond ASCII are negative; without the cast
    // they would count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "the name holds a control character";
    }
  }
  if (!IsValidUtf8(name)) return "the name is no UTF-8 text";
  // The suffix takes 10 bytes, so a name may have 245 bytes, not characters: 81 Han characters of
  // three bytes each still fit, 82 do not.
  if (name.size() + kDictionarySuffix.size() > kLongestFileName) {
    return "NAME.dict.yaml would be longer than 255 bytes";
  }
  return {};
}

// Both alternatives are strings, so only the index tells them apart: 0 is the name, 1 the reason
// there is none.
std::variant<std::string, std::string> RimeNameOfFile(std::string_view fileName) {
  using Result = std::variant<std::string, std::string>;
  if (!fileName.ends_with(kDictionarySuffix)) {
    return Result(std::in_place_index<1>,
                  "rime finds a dictionary NAME only as the file NAME.dict.yaml, and '" +
                      std::string(fileName) + "' does not end in .dict.yaml");
  }
  // "luna.dict.yaml" gives "luna"; the suffix alone gives an empty name, which RimeNameFault
  // refuses.
  const std::string_view name = fileName.substr(0, fileName.size() - kDictionarySuffix.size());
  if (std::string fault = RimeNameFault(name); !fault.empty()) {
    return Result(std::in_place_index<1>, "the file name '" + std::string(fileName) +
                                              "' gives no dictionary name: " + fault);
  }
  return Result(std::in_place_index<0>, std::string(name));
}

ExportedText ExportRime(const TableContent& content, const ExportOptions& options,
                        ImportReport& report, const std::string& name) {
  const bool withStems = !content.stems.empty();
  YAML::Node original;
  // Without a file to take settings from, original stays a null node, and the IsMap tests below
  // skip whatever depends on it.
  if (!options.settingsFrom.empty()) {
    try {
      original = OriginalHead(options.settingsFrom);
    } catch (const Error& e) {
      throw Error("the original " + PrintableLine(options.settingsFrom) + ": " + e.what());
    }
  }
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted
      << (name.empty() ? Utf8FromUtf16(content.name) : name);
  // Scalar() is the text as written, and the quotes keep it a string: a version 0.10 does not
  // become the number 0.1.
  const YAML::Node version = original.IsMap() ? original["version"] : YAML::Node();
  out << YAML::Key << "version" << YAML::Value << YAML::DoubleQuoted
      << (version && version.IsScalar() ? version.Scalar() : std::string("1"));
  // The lines carry no weight, so their order alone ranks the entries of one code.
  out << YAML::Key << "sort" << YAML::Value << "original";
  out << YAML::Key << "columns" << YAML::Value << YAML::BeginSeq << "text"
      << "code";
  // Must agree with the lines below, which add a third field only when the content has stems.
  if (withStems) out << "stem";
  out << YAML::EndSeq;
  EmitRules(out, content, options, report, original);
  // Every other setting of the original, in its order.
  if (original.IsMap()) {
    for (auto it = original.begin(); it != original.end(); ++it) {
      if (it->first.IsScalar() && ExportsItsOwn(it->first.Scalar())) continue;
      out << YAML::Key << it->first << YAML::Value << it->second;
    }
  }
  out << YAML::EndMap;

  ExportedText result;
  result.text = "# Rime dictionary, written by mbgen\n# encoding: utf-8\n\n---\n";
  result.text += out.c_str();
  // The emitter ends without a line break, so one is needed before the dots to give them a line of
  // their own.
  result.text += "\n...\n\n";
  // A tab and a line end a line, and each character's stem once, with its tab.
  result.text.reserve(result.text.size() + EntryLinesRoom(content, 2) +
                      (withStems ? CharacterLinesRoom(content, 1) : 0) + 64);
  std::set<char16_t> stemWritten;
  const auto rimeFault = [](std::u16string_view word) {
    if (word.empty() || word.front() != u'#') return std::string();
    return "the word " + Utf8FromUtf16(word) +
           " begins with #, and rime reads such a line as a comment";
  };
  result.entries = WriteEntryLines(
      content, options, report, rimeFault, [&](const ContentEntry& entry, std::size_t) {
        AppendUtf8(result.text, entry.word);
        result.text += '\t';
        AppendUtf8(result.text, entry.code);
        // Stems are keyed by a single UTF-16 unit, so a longer word has none to look up. The
        // insert succeeds once for a character: with codes "ab" and "abc" and the stem "abc", the
        // first line ends in the stem and the second in its code.
        if (entry.word.size() == 1) {
          const auto stem = content.stems.find(entry.word[0]);
          if (stem != content.stems.end() && stemWritten.insert(entry.word[0]).second) {
            result.text += '\t';
            AppendUtf8(result.text, stem->second);
          }
        }
        result.text += '\n';
      });
  return result;
}

}  // namespace mbgen
